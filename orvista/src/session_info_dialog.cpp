/*
 * Builds the session information dialog from controls placed at fixed coordinates and moves texts
 * between them and info_. exec() first fills the controls from info_, and only an accepted dialog
 * reads them back, so Cancel does not carry the edits over. The field 4 list is disabled and is
 * refilled with two empty items on each showing.
 */
#include "session_info_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qtshared/dialog_template.h"

namespace orvista {

using qtshared::kCancelId;
using qtshared::kOkId;
using qtshared::kStaticId;

namespace {

// Labels sit 2 units below their edit's top so that their text lines up with the edit.
constexpr int kLabelLeft = 14;
constexpr int kLabelWidth = 50;
constexpr int kEditLeft = 66;
constexpr int kEditWidth = 112;
constexpr int kRowHeight = 12;

// Creates one label and edit row at `top`; both belong to the dialog through Qt parenting, and
// only the edit is returned.
QLineEdit* labelledEdit(QDialog& dialog, const char* label, int controlId, int top) {
    auto* text = new QLabel(QString::fromUtf8(label), &dialog);
    qtshared::placeControl(*text, kStaticId, {kLabelLeft, top + 2, kLabelWidth, 8});
    auto* edit = new QLineEdit(&dialog);
    qtshared::placeControl(*edit, controlId, {kEditLeft, top, kEditWidth, kRowHeight});
    return edit;
}

}  // namespace

SessionInfoDialog::SessionInfoDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kSessionInfoCaption));
    // With CustomizeWindowHint and only these hints, the window has a title bar, a system menu and
    // a close button, but no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    qtshared::setUpDialog(*this, 192, 229);

    auto* group = new QGroupBox(QStringLiteral("Описание сессии"), this);
    qtshared::placeControl(*group, kStaticId, {7, 7, 178, 190});
    name_ = labelledEdit(*this, "Название", kSessionNameId, 24);
    field1_ = labelledEdit(*this, "Поле 1", kSessionField1Id, 52);
    field2_ = labelledEdit(*this, "Поле 2", kSessionField2Id, 80);
    field3_ = labelledEdit(*this, "Поле 3", kSessionField3Id, 108);
    auto* field4Label = new QLabel(QStringLiteral("Поле 4"), this);
    qtshared::placeControl(*field4Label, kStaticId, {kLabelLeft, 138, kLabelWidth, 8});
    field4_ = new QComboBox(this);
    qtshared::placeControl(*field4_, kSessionField4Id, {kEditLeft, 136, kEditWidth, 14});
    field4_->setEnabled(false);
    comments_ = labelledEdit(*this, "Комментарии", kSessionCommentsId, 164);

    auto* set = new QPushButton(QStringLiteral("Установить"), this);
    // Установить is the default button, so Enter accepts the dialog.
    set->setDefault(true);
    qtshared::placeControl(*set, kOkId, {30, 206, 60, 14});
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    qtshared::placeControl(*cancel, kCancelId, {102, 206, 60, 14});
    connect(set, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The list cannot be used (it is disabled); a change of its selection would take the texts and
    // leave field 4 empty all the same.
    connect(field4_, &QComboBox::currentIndexChanged, this, [this] {
        readControls();
        info_.field4.clear();
    });
}

int SessionInfoDialog::exec() {
    // The texts are pushed into the controls on every exec, so edits made before a Cancel are gone
    // the next time the dialog is shown.
    showTexts();
    int result = QDialog::exec();
    if (result == QDialog::Accepted) {
        readControls();
    }
    return result;
}

void SessionInfoDialog::showTexts() {
    // Signals are blocked so that refilling the list does not run the change handler, which would
    // read the half-filled edits into info_ and clear field 4.
    QSignalBlocker quiet(field4_);
    name_->setText(info_.name);
    field1_->setText(info_.field1);
    field2_->setText(info_.field2);
    field3_->setText(info_.field3);
    comments_->setText(info_.comments);
    field4_->clear();
    field4_->addItems({QString(), QString()});
    // Index 1 of two empty items is selected, so readControls reads an empty text for field 4.
    field4_->setCurrentIndex(1);
}

void SessionInfoDialog::readControls() {
    info_.name = name_->text();
    info_.field1 = field1_->text();
    info_.field2 = field2_->text();
    info_.field3 = field3_->text();
    info_.field4 = field4_->currentText();
    info_.comments = comments_->text();
}

}  // namespace orvista
