/*
 * Builds the frame-count dialog of the frame-set capture. It holds a horizontal slider between the
 * labels 1 and 60, a read-only edit beside it, and Захватить/Отмена buttons that accept or reject
 * the dialog. Every slider move goes through showCount, which keeps frameCount_ and the edit's
 * text equal to the slider's position.
 */
#include "capture_count_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "camera/camera_controller.h"
#include "qtshared/dialog_template.h"

namespace orvista {

using qtshared::kCancelId;
using qtshared::kOkId;
using qtshared::kStaticId;

CaptureCountDialog::CaptureCountDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kCaptureCountCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    qtshared::setUpDialog(*this, 158, 65);

    auto* group = new QGroupBox(QStringLiteral("Число кадров"), this);
    qtshared::placeControl(*group, kStaticId, {7, 4, 144, 34});
    auto* first = new QLabel(QStringLiteral("1"), this);
    qtshared::placeControl(*first, kStaticId, {13, 19, 8, 8});
    slider_ = new QSlider(Qt::Horizontal, this);
    qtshared::placeControl(*slider_, kCaptureCountSliderId, {21, 16, 90, 15});
    auto* last = new QLabel(QStringLiteral("60"), this);
    qtshared::placeControl(*last, kStaticId, {112, 19, 10, 8});
    edit_ = new QLineEdit(QStringLiteral("1"), this);
    // Read-only, so the count can only change through the slider.
    edit_->setReadOnly(true);
    qtshared::placeControl(*edit_, kCaptureCountEditId, {124, 17, 22, 12});

    auto* capture = new QPushButton(QStringLiteral("Захватить"), this);
    // Default button: Enter accepts the dialog just as clicking Захватить does.
    capture->setDefault(true);
    qtshared::placeControl(*capture, kOkId, {24, 44, 50, 14});
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    qtshared::placeControl(*cancel, kCancelId, {84, 44, 50, 14});
    connect(capture, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    slider_->setRange(1, static_cast<int>(kMaxFrameSet));
    // setValue runs before the valueChanged connection exists, so its signal reaches no slot; the
    // explicit showCount makes the edit and frameCount_ start at the default.
    slider_->setValue(kDefaultFrameCount);
    showCount(kDefaultFrameCount);
    connect(slider_, &QSlider::valueChanged, this, &CaptureCountDialog::showCount);
}

void CaptureCountDialog::showCount(int count) {
    frameCount_ = count;
    edit_->setText(QString::number(count));
}

}  // namespace orvista
