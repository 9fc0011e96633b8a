// Serivox's window: shows the serial number and the model of the first attached camera, checked once
// when the window is created and again at each press of "Проверить ".
#pragma once

#include <QDialog>
#include <QIcon>
#include <string>

#include "camera_check.h"

class QLineEdit;
class QMenu;

namespace serivox {

// Control ids of the dialog.
inline constexpr int kExitId = 2;
inline constexpr int kSerialLabelId = 1001;
inline constexpr int kSerialEditId = 1004;
inline constexpr int kCheckButtonId = 1010;
inline constexpr int kStatusEditId = 1011;
inline constexpr int kStatusLabelId = 1013;

// The window-menu command of the About box; the commands 16 to 31 all open it.
inline constexpr unsigned kAboutCommand = 16;

class SerialDialog : public QDialog {
    Q_OBJECT

public:
    explicit SerialDialog(CameraSource& cameras, QWidget* parent = nullptr);

    // A command of the window menu: 16 to 31 open the About box modally; the window system handles the
    // others.
    void systemCommand(unsigned commandId);

protected:
    // The window menu (the one entry "&About Tagora...") opens on a right click in the window, as it
    // does on Alt+Space.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void checkAtCreation();
    void createControls();
    void initialise();
    void check();
    void showTexts();

    CameraSource& cameras_;
    std::string serialText_;
    std::string statusText_;
    bool checkingAtCreation_ = false;  // the first check leaves showing the texts to initialise()
    QIcon icon_;
    QLineEdit* serialEdit_ = nullptr;
    QLineEdit* statusEdit_ = nullptr;
    QMenu* windowMenu_ = nullptr;
};

}  // namespace serivox
