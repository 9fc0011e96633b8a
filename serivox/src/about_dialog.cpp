/*
 * Builds the modal About box. It is a fixed-size dialog with only title, system-menu and close
 * decorations. Through the shared dialog template it places an icon, a one-line version label and
 * a default OK button, and clicking that button accepts the dialog.
 */
#include "about_dialog.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "qtshared/dialog_template.h"

namespace serivox {

using qtshared::kOkId;
using qtshared::kStaticId;

namespace {

constexpr int kIconPixels = 32;

}  // namespace

AboutDialog::AboutDialog(const QIcon& icon, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Tagora"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    qtshared::setUpDialog(*this, 235, 55);

    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(kIconPixels, kIconPixels));
    // An icon control takes the size of its icon.
    qtshared::placeControl(*iconLabel, kStaticId, {11, 17, 0, 0});
    // This runs after placeControl was given a zero width and height, so the 32 by 32 size set
    // here is the one the label keeps.
    iconLabel->resize(kIconPixels, kIconPixels);

    auto* version = new QLabel(QStringLiteral("Tagora Version 2.1"), this);
    version->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    qtshared::placeControl(*version, kStaticId, {40, 10, 119, 8});

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    qtshared::placeControl(*ok, kOkId, {178, 7, 50, 14});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace serivox
