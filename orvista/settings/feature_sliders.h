// The feature sliders of a settings page: each a slider with its read-only value edit, and where the
// page has them its group box and "Автоматически" box. A refresh's readings enable what the camera
// offers and set ranges, positions and check marks, and each slider then counts as redrawn. What a
// control sends follows its feature's rules (camera/signal_features.h) and goes to the camera worker,
// so the page never waits on the camera.
//
// A value sent at every redraw (the shutter, the iris) pauses the camera about 100 ms per write, so a
// feature's values go out at most once per 100 ms: a step within that time is held back and the newest
// one held goes out when the time is up. The camera follows the slider, and no queue of stale values
// builds up in front of the worker.
#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "camera/signal_features.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSlider;
class QTimer;
class QWidget;

namespace orvista {

class CameraWorker;

inline constexpr const char* kAutomaticCaption = "Автоматически";

// Control ids of a feature's group, slider, value edit and "Автоматически" box.
struct FeatureRowIds {
    std::uint32_t feature;
    int group;
    int slider;
    int edit;
    int automatic;
};

// Sends a control's request to the camera worker.
void sendToWorker(CameraWorker& worker, const FeatureWrite& write);

class FeatureSliders : public QObject {
    Q_OBJECT

public:
    struct Controls {
        QGroupBox* group = nullptr;  // optional
        QSlider* slider = nullptr;
        QLineEdit* edit = nullptr;
        QCheckBox* automatic = nullptr;  // optional
    };

    FeatureSliders(CameraWorker& worker, QObject* parent);

    // Takes a feature's controls; they stay disabled until a reading offers the feature.
    void add(const SignalFeature& feature, const Controls& controls);
    // A group box captioned with the feature, holding the slider, the value edit and the "Автоматически"
    // box, made on `page` at `top` dialog units as the signal and mechanics pages lay them out.
    void addRow(QWidget& page, const SignalFeature& feature, const FeatureRowIds& ids, int top);

    // A refresh's readings; features without a reading keep their state.
    void show(const std::vector<FeatureReading>& readings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Feature {
        const SignalFeature* feature = nullptr;
        Controls controls;
        bool present = false;
        QTimer* throttle = nullptr;         // runs for a while after each value sent
        std::optional<std::uint32_t> held;  // the newest value held back meanwhile
    };

    // The slider shows `position` (dragged, or set by a refresh).
    void redrawn(Feature& feature, int position);
    void send(Feature& feature, const std::optional<FeatureWrite>& write);
    void sendValue(Feature& feature, std::uint32_t value);

    CameraWorker& worker_;
    std::vector<std::unique_ptr<Feature>> features_;
};

}  // namespace orvista
