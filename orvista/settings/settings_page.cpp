#include "settings_page.h"

#include <QLineEdit>

#include "qtshared/dialog_template.h"

namespace orvista {

namespace {

// Page heights in dialog units.
constexpr int kColorPageHeight = 132;
constexpr int kMechanicsPageHeight = 255;
constexpr int kSyncPageHeight = 267;

}  // namespace

SettingsPage::SettingsPage(int heightUnits, QWidget* parent) : QWidget(parent) {
    qtshared::Rect size = qtshared::dialogUnitsToPixels({0, 0, kSettingsPageWidth, heightUnits},
                                                        qtshared::dialogBaseUnits(*this));
    setFixedSize(size.width, size.height);
}

void SettingsPage::refresh() {
    if (!camera_.isEmpty()) {
        read();
    }
    showValues();
}

ColorPage::ColorPage(QWidget* parent) : SettingsPage(kColorPageHeight, parent) {}

MechanicsPage::MechanicsPage(QWidget* parent) : SettingsPage(kMechanicsPageHeight, parent) {}

SyncPage::SyncPage(QWidget* parent) : SettingsPage(kSyncPageHeight, parent) {
    inputEvent_ = new QLineEdit(this);
    inputEvent_->setReadOnly(true);
    qtshared::placeControl(*inputEvent_, kInputEventEditId, {7, 248, 141, 12});
}

void SyncPage::showValues() {
    inputEvent_->setText(inputEventText_);
}

}  // namespace orvista
