/*
 * Fixes a settings page's pixel size from dialog units of its parent's font, and refreshes it by
 * reading the camera when one is set and then showing its values.
 */
#include "settings_page.h"

#include "qtshared/dialog_template.h"

namespace orvista {

SettingsPage::SettingsPage(int heightUnits, QWidget* parent) : QWidget(parent) {
    qtshared::Rect size = qtshared::dialogUnitsToPixels({0, 0, kSettingsPageWidth, heightUnits},
                                                        qtshared::dialogBaseUnits(*this));
    setFixedSize(size.width, size.height);
}

// Without a camera the read is skipped, but showValues still runs.
void SettingsPage::refresh() {
    if (!camera_.isEmpty()) {
        read();
    }
    showValues();
}

}  // namespace orvista
