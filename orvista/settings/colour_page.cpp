/*
 * Builds the colour page: a disabled hue row, a saturation row and three white-balance gain rows
 * handed to the shared slider set, plus the two white-balance boxes. It then shows each worker
 * reading on them. The first colour-slider entry goes to saturation and the next three to red,
 * green and blue, in that order. The two boxes are set here rather than by the slider set.
 */
#include "colour_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QSlider>

#include <iterator>

#include "camera/camera_worker.h"
#include "page_controls.h"

namespace orvista {

namespace {

constexpr int kColourPageHeight = 132;  // dialog units

// A gain's controls: its slider, value edit, colour mark and the mark's colour.
struct GainIds {
    int slider;
    int edit;
    int mark;
    Qt::GlobalColor colour;
};
constexpr GainIds kGainIds[] = {
    {kRedSliderId, kRedEditId, 1040, Qt::red},
    {kGreenSliderId, kGreenEditId, 1041, Qt::green},
    {kBlueSliderId, kBlueEditId, 1043, Qt::blue},
};
// Gain rows start 70 dialog units down and step by 15: red at 70, green at 85, blue at 100. All
// three sit inside the white-balance group, which runs from 60 to 130.
constexpr int kGainTop = 70;
constexpr int kGainPitch = 15;

}  // namespace

ColorPage::ColorPage(CameraWorker& worker, QWidget* parent)
    : WorkerPage(worker, kColourPageHeight, "refreshColourPage", &CameraWorker::colourPageRead, parent) {
    // Hue: laid out, never offered, its edit never written.
    makeGroup(*this, "Цветовой тон", kHueGroupId, {4, 2, 147, 28})->setEnabled(false);
    makeSlider(*this, kHueSliderId, {9, 12, 98, 14})->setEnabled(false);
    makeValueEdit(*this, kHueEditId, {111, 13, 34, 12});

    sliders_->add(kColourSliders[0], {makeGroup(*this, "Насыщенность", kSaturationGroupId, {4, 31, 147, 28}),
                                      makeSlider(*this, kSaturationSliderId, {9, 41, 98, 14}),
                                      makeValueEdit(*this, kSaturationEditId, {111, 42, 34, 12}), nullptr});

    QGroupBox* whiteBalance = makeGroup(*this, "Баланс белого", kWhiteBalanceGroupId, {4, 60, 147, 70});
    for (std::size_t i = 0; i < std::size(kGainIds); ++i) {
        const GainIds& ids = kGainIds[i];
        const int top = kGainTop + static_cast<int>(i) * kGainPitch;
        QLabel* mark = makeLabel(*this, "", ids.mark, {9, top + 2, 8, 8});
        // The mark is already placed, so its size is in pixels and the solid colour fills it
        // exactly.
        QPixmap colour(mark->size());
        colour.fill(ids.colour);
        mark->setPixmap(colour);
        sliders_->add(kColourSliders[i + 1],
                      {whiteBalance, makeSlider(*this, ids.slider, {20, top, 87, 14}),
                       makeValueEdit(*this, ids.edit, {111, top + 1, 34, 12}), nullptr});
    }
    once_ = makeCheckBox(*this, "Однократно", kOnceBoxId, {11, 116, 60, 10});
    automatic_ = makeCheckBox(*this, kAutomaticCaption, kWhiteBalanceAutomaticId, {72, 116, 74, 10});
    once_->setEnabled(false);
    automatic_->setEnabled(false);
}

void ColorPage::showReadings() {
    const std::optional<ColourReading> reading = worker_.colourPage();
    // With no reading yet, every control keeps what it shows.
    if (!reading) {
        return;
    }
    sliders_->show(reading->sliders);
    automatic_->setEnabled(reading->whiteBalance.automaticAvailable);
    // A box the camera doesn't offer is only disabled and keeps its last check mark; a missing
    // state reads as unchecked.
    if (reading->whiteBalance.automaticAvailable) {
        automatic_->setChecked(reading->automatic.value_or(false));
    }
    once_->setEnabled(reading->onceAvailable);
    if (reading->onceAvailable) {
        once_->setChecked(reading->once.value_or(false));
    }
}

}  // namespace orvista
