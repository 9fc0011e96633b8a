// The session window: the popup picture window in its session role. It keeps the session's frames
// (session/session_model.h), shows the current one with five lines of information over it, and has a
// floating toolbar "Управление сессией" whose buttons set the session information, take frames on
// demand or at an interval, step through, delete, zoom, switch the overlay and the ruler, and save the
// frames; two wide separators hold the ruler and comment edits and the interval and number edits. The
// owner view copies each captured picture into the window's picture and adds it as a frame.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <map>
#include <memory>

#include "popup_window.h"
#include "session/interval_capture.h"
#include "session/session_commands.h"
#include "session/session_model.h"
#include "session_info_dialog.h"

class QLineEdit;
class QToolBar;

namespace orvista {

// The ruler bitmap, read from the working folder; the ruler command is available only when it loads.
inline constexpr const char* kRulerBitmapFile = "defaultrule.bmp";
inline constexpr QPoint kSessionToolbarPosition{20, 670};
inline constexpr const char* kAttentionCaption = "ВНИМАНИЕ!";
inline constexpr const char* kNoSessionInformationText = "Отсутствует информация о сессии";

enum class SessionEdit { RulerScale, RulerUnit, Comment, IntervalLabel, Interval, NumberLabel, Number };

class SessionWindow : public PopupWindow {
    Q_OBJECT

public:
    // A session window reporting to `ownerView`; its interval capture runs on `timer` (a Qt timer when
    // none is given).
    SessionWindow(platform::WindowHandle ownerView, QWidget* parent,
                  std::unique_ptr<IntervalTimer> timer = {});
    ~SessionWindow() override;

    const SessionModel& session() const { return session_; }
    const session::SessionInformation& information() const { return infoDialog_->info(); }
    SessionState state() const;
    bool intervalMode() const { return interval_.isRunning(); }
    bool rulerOn() const { return rulerOn_; }
    bool overlayOn() const { return overlayOn_; }

    QToolBar& toolbar() { return *toolbar_; }
    QAction* action(int commandId) const;
    QLineEdit& edit(SessionEdit which) const;
    // Runs the command when its rule enables it, as its button does.
    void runCommand(int commandId);
    // Enables and checks the buttons and the edits by their rules; runs whenever the event loop goes idle.
    void updateCommands();

    // The view's side of a capture: the time of the picture it copied into picture(), then the frame.
    void setCaptureTime(const QDateTime& time) { captureTime_ = time; }
    void addFrame();

    // The operator's close (the view's command "Окно сессии"): with a session set it asks first, as the
    // close box does. Other closes (the application quitting, on a signal too) do not ask.
    void requestClose();

    // The session folder ("" until one was chosen), ending in "/".
    const QString& sessionFolder() const { return folder_; }
    // Asks for the session folder's path after the information is confirmed (the save dialog titled
    // "Установите имя папки для файлов сессии"); empty when cancelled. Tests give their own.
    std::function<QString(QWidget* parent)> chooseFolder;
    // The processing of the frames saved into "Готовые" (Refinex's; tests give their own).
    session::FrameProcessing processing = session::refinexProcessing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintOverlay(QPainter& painter, const QRect& visible) override;

private:
    void createToolbar();
    QWidget* editSeparator(const SessionToolbarEntry& entry);
    QLineEdit* addEdit(SessionEdit which, QWidget* separator, const QRect& place, int maxLength, bool digits);

    // Commands.
    void setInformation();
    void capture();
    void showFrame(const FrameRecord* frame);
    void deleteFrame();
    void chooseFolderAndDescribe();
    session::SaveSettings saveSettings();
    void saveAll();
    void saveOne(int slot);
    void tellNoSessionFolder();
    void toggleInterval();
    void intervalTick();
    void commentEdited();

    SessionModel session_;
    SessionInfoDialog* infoDialog_ = nullptr;
    std::unique_ptr<IntervalTimer> timer_;
    IntervalCapture interval_;
    QDateTime captureTime_;
    QString folder_;
    bool closeRequested_ = false;
    bool rulerAvailable_ = false;
    bool rulerOn_ = false;
    bool overlayOn_ = true;
    QToolBar* toolbar_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<SessionEdit, QLineEdit*> edits_;
};

}  // namespace orvista
