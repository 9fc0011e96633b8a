// The session-information dialog (dialog 146, "Информация о сессии"): the session's name, fields 1 to 3
// and comments in edits, field 4 in a drop-down list that is created disabled with two empty entries,
// so its text stays empty. The texts are kept from one showing to the next; "Установить" takes the
// controls' texts, "Отмена" leaves the kept ones as they were.
#pragma once

#include <QDialog>
#include <QString>

#include "session/session_saving.h"

class QComboBox;
class QLineEdit;

namespace orvista {

inline constexpr const char* kSessionInfoCaption = "Информация о сессии";
inline constexpr int kSessionNameId = 1002;
inline constexpr int kSessionField1Id = 1003;
inline constexpr int kSessionField2Id = 1004;
inline constexpr int kSessionField3Id = 1136;
inline constexpr int kSessionCommentsId = 1133;
inline constexpr int kSessionField4Id = 1134;

class SessionInfoDialog : public QDialog {
    Q_OBJECT

public:
    explicit SessionInfoDialog(QWidget* parent);

    const session::SessionInformation& info() const { return info_; }
    // Shows the kept texts; QDialog::Accepted when "Установить" took the controls' texts.
    int exec() override;

private:
    void showTexts();
    void readControls();

    session::SessionInformation info_;
    QLineEdit* name_ = nullptr;
    QLineEdit* field1_ = nullptr;
    QLineEdit* field2_ = nullptr;
    QLineEdit* field3_ = nullptr;
    QLineEdit* comments_ = nullptr;
    QComboBox* field4_ = nullptr;
};

}  // namespace orvista
