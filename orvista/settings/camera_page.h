// "Режимы", the first page of the settings dialog: which attached camera the viewer works with
// ("Цифровая камера N"), its model and firmware version, its mode (video format), the scan area of a
// partial format (four sliders in the format's units and "Центр"), which 8 of the sensor's bits are
// transferred, and the presets "Станд." and "A" to "G" to load and save.
//
// The camera worker makes every camera call; the page sends it requests and shows what it reports, so
// the page never waits on a camera. A refresh lists the cameras each time the page is shown (hidden, it
// reads its camera alone); the listing runs on the worker, and a refresh asked for while one is under
// way is asked for once more when that one is in, so quick tab changes never pile up listings.
//
// A change that disturbs live video (a camera, a mode, a scan area, a preset load) is bracketed: the
// worker first looks whether the camera's stream runs (0x614); when it does, the page sends the view
// its stop message (1369) before the change and again after it, so that the view stops and restarts
// the stream around the change. The view's messages reach the worker queued, in the order sent, so the
// camera gets the stop, the change and the restart in that order.
#pragma once

#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <optional>

#include "camera/camera_page_requests.h"
#include "camera/camera_page_scan_area.h"
#include "platform/ipc/message_window.h"
#include "settings_page.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace orvista {

class CameraWorker;

inline constexpr int kCameraChoiceId = 1071;
inline constexpr int kModelEditId = 1002;
inline constexpr int kFirmwareEditId = 1072;
inline constexpr int kModeChoiceId = 1073;
inline constexpr std::array<int, 3> kModeCheckBoxIds{1004, 1005, 1006};
inline constexpr int kScanAreaGroupId = 1126;
inline constexpr int kLeftSliderId = 1074;
inline constexpr int kTopSliderId = 1090;
inline constexpr int kWidthSliderId = 1077;
inline constexpr int kHeightSliderId = 1093;
inline constexpr int kLeftEditId = 1075;
inline constexpr int kTopEditId = 1091;
inline constexpr int kWidthEditId = 1076;
inline constexpr int kHeightEditId = 1092;
inline constexpr int kCentreButtonId = 1138;
inline constexpr int kBitsGroupId = 1101;
inline constexpr int kBitsSliderId = 1102;
inline constexpr int kPresetGroupId = 1094;
inline constexpr std::array<int, 8> kPresetButtonIds{1095, 1096, 1097, 1098, 1099, 1100, 1078, 1079};
inline constexpr int kLoadButtonId = 1086;
inline constexpr int kSaveButtonId = 1089;

class ModesPage : public SettingsPage {
    Q_OBJECT

public:
    // A page that sends its requests to the view's message window `view`.
    ModesPage(platform::WindowHandle view, CameraWorker& worker, QWidget* parent);
    ~ModesPage() override;

protected:
    // The full refresh: the cameras listed (while the page is shown), then the camera's values.
    void read() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A change waiting for the look at the stream: a camera choice (entry 0 or above) or an operation,
    // with what follows the bracket.
    struct Bracketed {
        int entry = -1;
        std::function<void()> change;
        std::function<void()> after;
    };
    // One scan-area axis: its offset and size sliders and edits.
    struct AxisControls {
        QSlider* offset = nullptr;
        QSlider* size = nullptr;
        QLineEdit* offsetEdit = nullptr;
        QLineEdit* sizeEdit = nullptr;
    };

    void createCameraGroup();
    void createModeGroup();
    void createScanAreaGroup();
    void createBitsGroup();
    void createPresetGroup();

    void requestReading(bool listCameras);
    void showReading(const QString& camera);
    void showCameras(const std::vector<std::string>& names);
    void showRecord(const CameraDataRecord& record, std::uint32_t bits);
    void showScanArea();
    void showAxis(const ScanAxis& axis, const AxisControls& controls);
    void showPresets(int checked, bool saveEnabled);

    void cameraChosen(int entry);
    void modeChosen(int index);
    void sizeDragged(const ScanAxis& axis, const AxisControls& controls);
    void axisReleased(ScanAxis& axis, const AxisControls& controls);
    void centre();
    void applyScanArea();
    void presetClicked(int preset);
    void loadPreset();
    void savePreset();

    void bracket(Bracketed change);
    void streamProbed(const QString& chosen, bool streaming);
    void cameraInitialised(const QString& camera, bool initialised);
    void sendToView(std::uint32_t message, std::intptr_t lParam);

    platform::WindowHandle view_;
    CameraWorker& worker_;

    QComboBox* cameras_ = nullptr;
    QLineEdit* model_ = nullptr;
    QLineEdit* firmware_ = nullptr;
    QComboBox* modes_ = nullptr;
    QGroupBox* scanGroup_ = nullptr;
    std::vector<QWidget*> scanControls_;  // enabled only for a partial format
    AxisControls horizontal_;
    AxisControls vertical_;
    QGroupBox* bitsGroup_ = nullptr;
    QSlider* bits_ = nullptr;
    QGroupBox* presetGroup_ = nullptr;
    std::array<QRadioButton*, 8> presets_{};
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;

    int cameraEntry_ = 0;  // the current camera's entry in the camera choice
    std::optional<CameraDataRecord> record_;
    int modeIndex_ = 0;  // the mode last applied
    ScanArea area_;
    int selectedPreset_ = 0;

    bool reading_ = false;           // a refresh is under way on the worker
    std::optional<bool> readAgain_;  // asked for meanwhile: with the cameras listed or not
    std::deque<Bracketed> probing_;  // changes waiting for the look at the stream, in order
    // The camera choice under way: the entry chosen, the entry before, whether the stream was stopped.
    struct Choice {
        int entry = 0;
        int previousEntry = 0;
        bool restart = false;
    };
    std::deque<Choice> choosing_;
};

}  // namespace orvista
