/*
 * Keeps two read-only fields in step with the camera check. The constructor's order matters. The
 * first check stores the texts before any control exists. createControls then builds the fields,
 * and initialise adds the window menu, shortcut and icon before showing the texts. Each later
 * check shows its texts at once. systemCommand is the only path to the About box.
 */
#include "serial_dialog.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>

#include "about_dialog.h"
#include "model_table.h"
#include "qtshared/dialog_template.h"

namespace serivox {

namespace {

constexpr int kSerialTextLimit = 256;
// The low four bits are cleared before comparing: 0x1F becomes 0x10 and opens the About box, while
// 0x20 stays 0x20 and does not.
constexpr unsigned kCommandGroupMask = 0xFFF0u;

// A read-only edit, shown like one: on the dialog's background.
QLineEdit* readOnlyEdit(QWidget* dialog) {
    auto* edit = new QLineEdit(dialog);
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    return edit;
}

// Shows the text from its beginning; the field scrolls when the text is longer.
void showText(QLineEdit& edit, const std::string& text) {
    edit.setText(QString::fromStdString(text));
    // setText leaves the cursor at the end, so without this a long text would show its tail.
    edit.setCursorPosition(0);
}

QLabel* staticText(const QString& text, QWidget* dialog) {
    auto* label = new QLabel(text, dialog);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

SerialDialog::SerialDialog(CameraSource& cameras, QWidget* parent)
    : QDialog(parent), cameras_(cameras), icon_(QStringLiteral(":/serivox/serivox.xpm")) {
    // As a dialog window is made: its creation, then its controls, then its initialisation.
    checkAtCreation();
    // This must follow the first check, and initialise must follow it, because showTexts
    // dereferences the two edits created here.
    createControls();
    initialise();
}

void SerialDialog::checkAtCreation() {
    // The flag is set only around this call, so check stores the texts without touching
    // serialEdit_ and statusEdit_ while they are still null.
    checkingAtCreation_ = true;
    check();
    checkingAtCreation_ = false;
}

void SerialDialog::createControls() {
    setWindowTitle(QStringLiteral("Serivox"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    qtshared::setUpDialog(*this, 228, 63);

    // In template order, which is also the order of the Tab key.
    auto* exitButton = new QPushButton(QStringLiteral("Выход"), this);
    qtshared::placeControl(*exitButton, kExitId, {141, 46, 68, 12});
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    qtshared::placeControl(*staticText(QStringLiteral("Серийный номер"), this), kSerialLabelId,
                           {3, 10, 63, 10});

    serialEdit_ = readOnlyEdit(this);
    // setText also cuts longer texts to this length, so a serial text over 256 characters is shown
    // shortened.
    serialEdit_->setMaxLength(kSerialTextLimit);
    qtshared::placeControl(*serialEdit_, kSerialEditId, {73, 7, 148, 14});

    auto* checkButton = new QPushButton(QStringLiteral("Проверить "), this);
    qtshared::placeControl(*checkButton, kCheckButtonId, {19, 46, 68, 12});
    // By the time of a press the flag is false, so each press shows the new texts at once.
    connect(checkButton, &QPushButton::clicked, this, &SerialDialog::check);

    statusEdit_ = readOnlyEdit(this);
    qtshared::placeControl(*statusEdit_, kStatusEditId, {73, 29, 148, 12});

    qtshared::placeControl(*staticText(QStringLiteral("Статус"), this), kStatusLabelId, {15, 30, 34, 10});
}

void SerialDialog::initialise() {
    windowMenu_ = new QMenu(this);
    QAction* about = windowMenu_->addAction(QStringLiteral("&About Tagora..."));
    connect(about, &QAction::triggered, this, [this] { systemCommand(kAboutCommand); });
    auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menuKey, &QShortcut::activated, this, [this] { windowMenu_->popup(mapToGlobal(QPoint(0, 0))); });

    // The window icon serves for the title bar, the task bar and the minimised window alike.
    setWindowIcon(icon_);
    showTexts();
}

void SerialDialog::check() {
    // The current serial is passed in, so a check that finds no camera or cannot read one keeps
    // showing the last serial read. The status is always replaced.
    CheckTexts texts = checkFirstCamera(cameras_, kModelTable, serialText_);
    serialText_ = texts.serial;
    statusText_ = texts.status;
    if (!checkingAtCreation_) {
        showTexts();
    }
}

void SerialDialog::showTexts() {
    showText(*serialEdit_, serialText_);
    showText(*statusEdit_, statusText_);
}

void SerialDialog::systemCommand(unsigned commandId) {
    if ((commandId & kCommandGroupMask) == kAboutCommand) {
        // The box lives on the stack and is destroyed when exec returns. It reuses the dialog's
        // icon.
        AboutDialog about(icon_, this);
        about.exec();
    }
}

void SerialDialog::contextMenuEvent(QContextMenuEvent* event) {
    windowMenu_->exec(event->globalPos());
}

}  // namespace serivox
