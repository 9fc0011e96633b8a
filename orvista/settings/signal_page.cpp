#include "signal_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "camera/camera_worker.h"
#include "qtshared/dialog_template.h"

namespace orvista {

namespace {

constexpr int kSignalPageHeight = 280;  // dialog units
constexpr int kGroupPitch = 39;
// About the time a camera takes for one feature write.
constexpr int kWriteSpacingMs = 100;

}  // namespace

SignalPage::SignalPage(CameraWorker& worker, QWidget* parent)
    : SettingsPage(kSignalPageHeight, parent), worker_(worker) {
    for (std::size_t i = 0; i < features_.size(); ++i) {
        const SignalControlIds& ids = kSignalControlIds[i];
        const int top = 4 + static_cast<int>(i) * kGroupPitch;
        Feature& f = features_[i];
        f.feature = signalFeature(ids.feature);
        f.throttle = new QTimer(this);
        f.throttle->setSingleShot(true);
        f.throttle->setInterval(kWriteSpacingMs);
        connect(f.throttle, &QTimer::timeout, this, [this, &f] {
            if (f.held) {
                sendValue(f, *std::exchange(f.held, std::nullopt));
            }
        });
        f.group = new QGroupBox(QString::fromUtf8(f.feature->caption), this);
        qtshared::placeControl(*f.group, ids.group, {4, top, 147, 37});
        f.slider = new QSlider(Qt::Horizontal, this);
        qtshared::placeControl(*f.slider, ids.slider, {9, top + 10, 98, 14});
        f.edit = new QLineEdit(this);
        f.edit->setReadOnly(true);
        qtshared::placeControl(*f.edit, ids.edit, {111, top + 11, 34, 12});
        f.automatic = new QCheckBox(QString::fromUtf8(kAutomaticCaption), this);
        qtshared::placeControl(*f.automatic, ids.automatic, {11, top + 25, 90, 10});

        // Nothing is offered until the camera's inquiry words are read.
        for (QWidget* offered : {static_cast<QWidget*>(f.group), static_cast<QWidget*>(f.slider),
                                 static_cast<QWidget*>(f.automatic)}) {
            offered->setEnabled(false);
        }
        f.slider->installEventFilter(this);
        connect(f.slider, &QSlider::valueChanged, this, [this, &f](int position) { redrawn(f, position); });
        connect(f.automatic, &QCheckBox::clicked, this,
                [this, &f](bool checked) { send(onAutomaticClicked(*f.feature, checked)); });
    }
    connect(&worker_, &CameraWorker::signalPageRead, this, &SignalPage::showReadings, Qt::QueuedConnection);
}

SignalPage::~SignalPage() = default;

void SignalPage::read() {
    QMetaObject::invokeMethod(&worker_, "refreshSignalPage", Qt::QueuedConnection);
}

void SignalPage::showReadings(const QString& camera) {
    if (camera != this->camera()) {
        return;
    }
    const std::vector<FeatureReading> readings = worker_.signalPage();
    for (const FeatureReading& reading : readings) {
        auto found = std::find_if(features_.begin(), features_.end(),
                                  [&](const Feature& f) { return f.feature->id == reading.id; });
        if (found == features_.end()) {
            continue;
        }
        Feature& f = *found;
        f.present = reading.range.present;
        f.group->setEnabled(f.present);
        f.slider->setEnabled(f.present);
        if (f.present) {
            const QSignalBlocker quiet(f.slider);
            f.slider->setRange(static_cast<int>(reading.range.minimum),
                               static_cast<int>(reading.range.maximum));
            f.slider->setValue(static_cast<int>(reading.value.value_or(reading.range.minimum)));
        }
        f.automatic->setEnabled(reading.range.automaticAvailable);
        if (reading.range.automaticAvailable) {
            f.automatic->setChecked(reading.automatic.value_or(false));
        }
    }
    // The sliders are drawn anew with their positions: each shows its value, and the shutter is sent.
    for (Feature& f : features_) {
        redrawn(f, f.slider->value());
    }
}

void SignalPage::redrawn(Feature& f, int position) {
    if (!f.present) {
        return;
    }
    f.edit->setText(QString::fromStdString(valueText(*f.feature, position)));
    send(onSliderRedrawn(*f.feature, f.present, position));
}

bool SignalPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (Feature& f : features_) {
            if (f.slider == watched) {
                send(onSliderReleased(*f.feature, f.slider->value()));
            }
        }
    }
    return SettingsPage::eventFilter(watched, event);
}

void SignalPage::send(const std::optional<FeatureWrite>& write) {
    if (!write) {
        return;
    }
    if (write->kind == FeatureWrite::Kind::Automatic) {
        QMetaObject::invokeMethod(&worker_, "setAutoFeature", Qt::QueuedConnection, Q_ARG(quint32, write->id),
                                  Q_ARG(bool, write->value != 0));
        return;
    }
    auto found = std::find_if(features_.begin(), features_.end(),
                              [&](const Feature& f) { return f.feature->id == write->id; });
    if (found->throttle->isActive()) {
        found->held = write->value;  // goes out when the camera has had time for the last one
        return;
    }
    sendValue(*found, write->value);
}

void SignalPage::sendValue(Feature& f, std::uint32_t value) {
    QMetaObject::invokeMethod(&worker_, "setFeature", Qt::QueuedConnection, Q_ARG(quint32, f.feature->id),
                              Q_ARG(quint32, value));
    f.throttle->start();
}

}  // namespace orvista
