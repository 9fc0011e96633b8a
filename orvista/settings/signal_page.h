// "Сигнал", the settings page shown first: seven image-signal features of the current camera (gain,
// brightness, contrast, sharpness, gamma, shutter, frame accumulation), each a group with a slider, a
// read-only edit with the value and an "Автоматически" box. What the camera offers and each slider's
// range come from the inquiry words; the camera worker reads the values (refresh) and sends the
// controls' requests, so the page never waits on the camera.
//
// The shutter is sent at every step of a drag. Each write pauses the camera for about 100 ms, so a
// feature's values go out at most once per 100 ms: a step within that time is held back and the newest
// one held goes out when the time is up. The camera follows the slider, and no queue of stale values
// builds up in front of the worker.
#pragma once

#include <QPointer>
#include <array>
#include <optional>

#include "camera/signal_features.h"
#include "settings_page.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSlider;
class QTimer;

namespace orvista {

class CameraWorker;

inline constexpr const char* kAutomaticCaption = "Автоматически";

// Control ids of a feature's group, slider, value edit and "Автоматически" box.
struct SignalControlIds {
    std::uint32_t feature;
    int group;
    int slider;
    int edit;
    int automatic;
};
inline constexpr std::array<SignalControlIds, 7> kSignalControlIds{{
    {0x820, 1121, 1011, 1005, 1007},
    {0x800, 1119, 1014, 1003, 1015},
    {0x804, 1122, 1012, 1009, 1010},
    {0x808, 1123, 1018, 1017, 1019},
    {0x818, 1124, 1021, 1020, 1022},
    {0x81C, 1125, 1025, 1024, 1026},
    {0x810, 1120, 1028, 1027, 1029},
}};

class SignalPage : public SettingsPage {
    Q_OBJECT

public:
    SignalPage(CameraWorker& worker, QWidget* parent);
    ~SignalPage() override;

protected:
    void read() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Feature {
        const SignalFeature* feature = nullptr;
        QGroupBox* group = nullptr;
        QSlider* slider = nullptr;
        QLineEdit* edit = nullptr;
        QCheckBox* automatic = nullptr;
        bool present = false;
        QTimer* throttle = nullptr;         // runs for a while after each value sent
        std::optional<std::uint32_t> held;  // the newest value held back meanwhile
    };

    void showReadings(const QString& camera);
    // The slider shows `position` (dragged, or set by a refresh).
    void redrawn(Feature& feature, int position);
    void send(const std::optional<FeatureWrite>& write);
    void sendValue(Feature& feature, std::uint32_t value);

    CameraWorker& worker_;
    std::array<Feature, 7> features_;
};

}  // namespace orvista
