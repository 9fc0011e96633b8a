#include "settings_page.h"

#include "qtshared/dialog_template.h"

namespace orvista {

namespace {

// Page heights in dialog units; the camera page's until it is filled in.
constexpr int kModesPageHeight = 280;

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

ModesPage::ModesPage(QWidget* parent) : SettingsPage(kModesPageHeight, parent) {}

}  // namespace orvista
