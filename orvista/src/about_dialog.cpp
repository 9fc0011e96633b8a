/*
 * Builds the About box. It is a 132-by-68 dialog-unit dialog with a title, a system menu and a
 * close box, and it shows the drawn application icon beside the version line.
 */
#include "about_dialog.h"

#include <QLabel>

#include "app_icon.h"
#include "qtshared/dialog_template.h"

namespace orvista {

using qtshared::kStaticId;

namespace {

constexpr int kIconPixels = 32;

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kAboutCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    qtshared::setUpDialog(*this, 132, 68);

    auto* icon = new QLabel(this);
    icon->setPixmap(applicationIcon().pixmap(kIconPixels, kIconPixels));
    qtshared::placeControl(*icon, kStaticId, {11, 24, 0, 0});
    // The icon is placed with a zero size in dialog units, then resized in pixels so that it keeps
    // its pixmap's 32-by-32 size whatever the font.
    icon->resize(kIconPixels, kIconPixels);

    auto* version = new QLabel(QString::fromUtf8(kAboutText), this);
    version->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    qtshared::placeControl(*version, kStaticId, {40, 28, 88, 10});
}

}  // namespace orvista
