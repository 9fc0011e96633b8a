/*
 * Drives each page's feature sliders: add wires up a feature's controls, and show applies a
 * refresh's readings. Every slider move, release or box click is turned by the feature's rules
 * into an optional write. Box writes go straight to the worker as queued calls. Value writes pass
 * through a per-feature single-shot timer, which holds the newest value while it runs and sends it
 * on timeout, restarting itself.
 */
#include "feature_sliders.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include <utility>

#include "camera/camera_worker.h"
#include "page_controls.h"

namespace orvista {

namespace {

// About the time a camera takes for one feature write.
constexpr int kWriteSpacingMs = 100;

}  // namespace

// The call is queued by method name, so it runs on the worker's thread and returns at once; an
// automatic write sends true for any non-zero value.
void sendToWorker(CameraWorker& worker, const FeatureWrite& write) {
    if (write.kind == FeatureWrite::Kind::Automatic) {
        QMetaObject::invokeMethod(&worker, "setAutoFeature", Qt::QueuedConnection, Q_ARG(quint32, write.id),
                                  Q_ARG(bool, write.value != 0));
    } else {
        QMetaObject::invokeMethod(&worker, "setFeature", Qt::QueuedConnection, Q_ARG(quint32, write.id),
                                  Q_ARG(quint32, write.value));
    }
}

FeatureSliders::FeatureSliders(CameraWorker& worker, QObject* parent) : QObject(parent), worker_(worker) {}

void FeatureSliders::add(const SignalFeature& feature, const Controls& controls) {
    // Each Feature is held on the heap so the lambdas below can keep &f while features_ grows.
    auto& f = *features_.emplace_back(std::make_unique<Feature>());
    f.feature = &feature;
    f.controls = controls;
    f.throttle = new QTimer(this);
    f.throttle->setSingleShot(true);
    f.throttle->setInterval(kWriteSpacingMs);
    // exchange clears the held value before it goes out, and sendValue restarts the timer, so
    // steady dragging sends one value per 100 ms. For example, steps at 0, 30 and 60 ms send the
    // first at 0 and the 60 ms one at 100.
    connect(f.throttle, &QTimer::timeout, this, [this, &f] {
        if (f.held) {
            sendValue(f, *std::exchange(f.held, std::nullopt));
        }
    });
    // Nothing is offered until the camera's inquiry words are read.
    for (QWidget* offered : {static_cast<QWidget*>(controls.group), static_cast<QWidget*>(controls.slider),
                             static_cast<QWidget*>(controls.automatic)}) {
        if (offered != nullptr) {
            offered->setEnabled(false);
        }
    }
    // The filter catches the mouse release; clicked fires only on the user's clicks, so setChecked
    // in show sends nothing.
    controls.slider->installEventFilter(this);
    connect(controls.slider, &QSlider::valueChanged, this,
            [this, &f](int position) { redrawn(f, position); });
    if (controls.automatic != nullptr) {
        connect(controls.automatic, &QCheckBox::clicked, this,
                [this, &f](bool checked) { send(f, onAutomaticClicked(*f.feature, checked)); });
    }
}

void FeatureSliders::addRow(QWidget& page, const SignalFeature& feature, const FeatureRowIds& ids, int top) {
    add(feature, {makeGroup(page, feature.caption, ids.group, {4, top, 147, 37}),
                  makeSlider(page, ids.slider, {9, top + 10, 98, 14}),
                  makeValueEdit(page, ids.edit, {111, top + 11, 34, 12}),
                  makeCheckBox(page, kAutomaticCaption, ids.automatic, {11, top + 25, 90, 10})});
}

void FeatureSliders::show(const std::vector<FeatureReading>& readings) {
    for (const FeatureReading& reading : readings) {
        for (auto& feature : features_) {
            // Every feature with the reading's id is updated; a reading that matches no feature is
            // ignored.
            if (feature->feature->id != reading.id) {
                continue;
            }
            Feature& f = *feature;
            const Controls& c = f.controls;
            f.present = reading.range.present;
            if (c.group != nullptr) {
                c.group->setEnabled(f.present);
            }
            c.slider->setEnabled(f.present);
            if (f.present) {
                // Signals are blocked so setRange and setValue don't each call redrawn; the loop
                // below redraws every slider once. A missing value shows the minimum.
                const QSignalBlocker quiet(c.slider);
                c.slider->setRange(static_cast<int>(reading.range.minimum),
                                   static_cast<int>(reading.range.maximum));
                c.slider->setValue(static_cast<int>(reading.value.value_or(reading.range.minimum)));
            }
            if (c.automatic != nullptr) {
                c.automatic->setEnabled(reading.range.automaticAvailable);
                if (reading.range.automaticAvailable) {
                    c.automatic->setChecked(reading.automatic.value_or(false));
                }
            }
        }
    }
    // The sliders are drawn anew with their positions: each shows its value, and the ones sent at every
    // redraw go out.
    for (auto& f : features_) {
        redrawn(*f, f->controls.slider->value());
    }
}

void FeatureSliders::redrawn(Feature& f, int position) {
    // An absent feature leaves its edit as it was.
    if (!f.present) {
        return;
    }
    f.controls.edit->setText(QString::fromStdString(valueText(*f.feature, position)));
    // A hidden slider is not drawn: a page refreshed as it is hidden sends nothing.
    if (f.controls.slider->isVisible()) {
        send(f, onSliderRedrawn(*f.feature, f.present, position));
    }
}

bool FeatureSliders::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (auto& f : features_) {
            // A release of any mouse button counts, and the event is passed on, not consumed.
            if (f->controls.slider == watched) {
                send(*f, onSliderReleased(*f->feature, f->controls.slider->value()));
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void FeatureSliders::send(Feature& f, const std::optional<FeatureWrite>& write) {
    if (!write) {
        return;
    }
    if (write->kind == FeatureWrite::Kind::Automatic) {
        sendToWorker(worker_, *write);
        return;
    }
    // A newer held value replaces an older one; automatic writes, sent above, never wait.
    if (f.throttle->isActive()) {
        f.held = write->value;  // goes out when the camera has had time for the last one
        return;
    }
    sendValue(f, write->value);
}

void FeatureSliders::sendValue(Feature& f, std::uint32_t value) {
    sendToWorker(worker_, {FeatureWrite::Kind::Value, f.feature->id, value});
    f.throttle->start();
}

}  // namespace orvista
