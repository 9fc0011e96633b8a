// The main window: menu bar, toolbar and status bar (frame-rate and frame-counter panes) around the image
// view, the standard accelerator keys, the recent-file list, and full-screen mode, in which the program
// starts. Every command is a QAction carrying its command id (property "commandId"); choosing it runs the
// handler registered for that id. Which commands are enabled and checked follows the command rules
// (commands.h), evaluated whenever the event loop goes idle and before a menu opens.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <functional>
#include <map>

#include "commands.h"
#include "document.h"
#include "orvista_view.h"
#include "recent_files.h"

class QLabel;
class QSettings;
class QToolBar;

namespace orvista {

inline constexpr const char* kCommandIdProperty = "commandId";
inline constexpr const char* kPaneIdProperty = "paneId";
inline constexpr const char* kFloatingToolbarTitle = "Рабочая панель";
inline constexpr int kToolbarId = 0xE800;
inline constexpr int kStatusBarId = 0xE801;
inline constexpr int kNormalWidth = 800;
inline constexpr int kNormalHeight = 600;

class MainFrame : public QMainWindow {
    Q_OBJECT

public:
    MainFrame(Document& document, FileChooser& files, QSettings& settings, QWidget* parent = nullptr);

    OrvistaView& view() { return *view_; }
    QToolBar& toolbar() { return *toolbar_; }
    QLabel& pane(int paneId);
    // The action of a command; nullptr for an id the window has none for.
    QAction* action(int commandId) const;
    const RecentFiles& recentFiles() const { return recentFiles_; }

    // Makes `handler` what the command does (the camera module registers its commands here).
    void setHandler(int commandId, std::function<void()> handler);
    // Runs the command when its rule enables it, as choosing it in a menu or by its key does.
    void runCommand(int commandId);

    bool isFullScreenMode() const { return fullScreen_; }
    void toggleFullScreen();

    // Enables and checks every command by its rule and refreshes the panes; runs when idle.
    void updateCommands();
    ViewerState viewerState() const;

private:
    QAction* addCommand(int commandId);
    void createMenus();
    void createToolbar();
    void createStatusBar();
    void createAccelerators();
    void registerHandlers();
    void showRecentFiles();
    void enterFullScreen();
    void leaveFullScreen();
    void showAbout();

    Document& document_;
    RecentFiles recentFiles_;
    OrvistaView* view_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* frameRatePane_ = nullptr;
    QLabel* countersPane_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<int, std::function<void()>> handlers_;
    bool fullScreen_ = false;
    QRect savedGeometry_;
};

}  // namespace orvista
