/*
 * Builds and runs the main window around the view. The constructor creates the view and then the
 * menus, which make one QAction per command id; the toolbar reuses those actions, and the
 * accelerators trigger the same ids. Every trigger goes through runCommand, which checks the
 * command rule again before calling the registered handler. updateCommands writes each rule's
 * enabled and checked state onto the actions whenever the event loop goes idle or a menu opens,
 * and refreshes the counters pane. Full screen turns the toolbar into a floating tool window and
 * stretches the window past the screen edges; leaving it restores both.
 */
#include "main_frame.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "about_dialog.h"
#include "app_icon.h"
#include "toolbar_images.h"

namespace orvista {

using namespace command;

namespace {

// A null text, such as a missing tooltip or prompt, becomes an empty string instead of being
// passed to QString::fromUtf8.
QString text(const char* utf8) {
    return utf8 == nullptr ? QString() : QString::fromUtf8(utf8);
}

QLabel* statusPane(const char* widthText, int paneId, QWidget* parent) {
    auto* pane = new QLabel(parent);
    pane->setProperty(kPaneIdProperty, paneId);
    // The width comes from a sample text measured in the pane's own font, not from whatever the
    // pane shows later.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text(widthText)));
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    return pane;
}

}  // namespace

MainFrame::MainFrame(Document& document, FileChooser& files, QSettings& settings, QWidget* parent)
    : QMainWindow(parent), document_(document), recentFiles_(settings) {
    setWindowIcon(applicationIcon());
    // Before creation the window is 800 × 600, centred on the screen.
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a 1920 × 1080 screen the window starts at (560, 240).
    setGeometry((screen.width() - kNormalWidth) / 2, (screen.height() - kNormalHeight) / 2, kNormalWidth,
                kNormalHeight);

    // The view comes first, because the handlers capture it and its signals are connected below.
    view_ = new OrvistaView(document_, files, this);
    setCentralWidget(view_);
    // Menus are built before the toolbar because the toolbar looks up the actions the menus
    // created, and showRecentFiles needs the recent-file entries to exist.
    createMenus();
    createToolbar();
    createStatusBar();
    createAccelerators();
    registerHandlers();
    showRecentFiles();

    // The window title follows the document's caption through this callback, and is set once now
    // for the caption the document already has.
    document_.titleChanged = [this] { setWindowTitle(document_.caption()); };
    setWindowTitle(document_.caption());
    connect(view_, &OrvistaView::fullScreenToggleRequested, this, &MainFrame::toggleFullScreen);
    connect(view_, &OrvistaView::leaveFullScreenRequested, this, [this] {
        if (fullScreen_) {
            toggleFullScreen();
        }
    });
    connect(view_, &OrvistaView::fileOpened, this, [this](const QString& path) {
        recentFiles_.add(path);
        showRecentFiles();
    });
    // The update rules run whenever the event loop has nothing left to do.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &MainFrame::updateCommands);

    // The program always starts in full-screen mode.
    toggleFullScreen();
    // Brings every action to its rule's state straight away, before the first idle pass.
    updateCommands();
    view_->setFocus();
}

QAction* MainFrame::addCommand(int commandId) {
    auto* action = new QAction(this);
    action->setProperty(kCommandIdProperty, commandId);
    // A command without texts still gets its action and its trigger; one with texts but no tooltip
    // uses the menu text as its tooltip.
    if (std::optional<CommandText> texts = commandText(commandId)) {
        action->setText(text(texts->menuText));
        action->setStatusTip(text(texts->prompt));
        action->setToolTip(texts->tooltip ? text(texts->tooltip) : action->text());
    }
    // Clicks go through runCommand, so the rule is checked again at the moment of the click.
    connect(action, &QAction::triggered, this, [this, commandId] { runCommand(commandId); });
    // Adding the same id twice leaves the first action in its menu, but only the second is kept in
    // the table that action() and updateCommands use.
    actions_[commandId] = action;
    return action;
}

void MainFrame::createMenus() {
    for (const MenuText& menuText : mainMenus()) {
        QMenu* menu = menuBar()->addMenu(text(menuText.title));
        for (int commandId : menuText.commands) {
            // The first recent-file id in a menu's list stands for the whole block:
            // kRecentFileCount entries with consecutive ids, set between two separators.
            if (commandId == kRecentFile1) {
                menu->addSeparator();
                for (int i = 0; i < kRecentFileCount; ++i) {
                    menu->addAction(addCommand(kRecentFile1 + i));
                }
                menu->addSeparator();
                continue;
            }
            menu->addAction(addCommand(commandId));
        }
        // Before a menu opens its commands are brought up to date, as when idle.
        connect(menu, &QMenu::aboutToShow, this, &MainFrame::updateCommands);
    }
}

void MainFrame::createToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setProperty(kCommandIdProperty, kToolbarId);
    toolbar_->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->toggleViewAction()->setVisible(false);  // the View menu's own command toggles it
    for (int commandId : toolbarButtons()) {
        // An id of 0 in the button list marks a separator.
        if (commandId == 0) {
            toolbar_->addSeparator();
            continue;
        }
        // The button shares the menu's action, so enabling, checking and triggering stay in step;
        // each button id must already have an action from the menus.
        QAction* command = action(commandId);
        command->setIcon(toolbarIcon(commandId));
        command->setIconVisibleInMenu(false);
        toolbar_->addAction(command);
    }
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

void MainFrame::createStatusBar() {
    statusBar()->setProperty(kCommandIdProperty, kStatusBarId);
    frameRatePane_ = statusPane(kFrameRatePaneWidthText, kFrameRatePane, this);
    // The frame-rate pane starts with the idle prompt.
    frameRatePane_->setText(text(kIdlePrompt));
    countersPane_ = statusPane(kCountersPaneWidthText, kCountersPane, this);
    // The commands' prompts show over pane 0 while the mouse is on them; the counters stay in view.
    statusBar()->addWidget(frameRatePane_);
    statusBar()->addPermanentWidget(countersPane_);
}

void MainFrame::createAccelerators() {
    for (const Accelerator& accelerator : accelerators()) {
        auto* key = new QAction(this);
        // Accelerators are separate hidden actions added to the window and active while any of its
        // widgets has focus. They are not in actions_, so updateCommands leaves them alone, but
        // runCommand still applies the rule.
        key->setShortcut(QKeySequence(QString::fromLatin1(accelerator.keys)));
        key->setShortcutContext(Qt::WindowShortcut);
        key->setProperty(kCommandIdProperty, accelerator.command);
        int commandId = accelerator.command;
        connect(key, &QAction::triggered, this, [this, commandId] { runCommand(commandId); });
        addAction(key);
    }
}

void MainFrame::registerHandlers() {
    OrvistaView* view = view_;
    // A new document only gets the stream-stopped title; this handler drops no picture or frame.
    setHandler(kFileNew, [this] { document_.setTitle(text(kStreamStoppedTitle)); });
    setHandler(kFileOpen, [view] { view->openFile(); });
    // Saving writes the picture: the document has no file of its own to save.
    setHandler(kFileSave, [view] { view->savePictureAs(); });
    setHandler(kFileSaveAs, [view] { view->savePictureAs(); });
    setHandler(kSaveAllFrames, [view] { view->saveAllFrames(); });
    for (int i = 0; i < kRecentFileCount; ++i) {
        setHandler(kRecentFile1 + i, [this, i] {
            // The index is checked against the list as it stands when the command runs.
            if (i < recentFiles_.files().size()) {
                QString path = recentFiles_.files()[i];  // a copy: opening reorders the list
                view_->openPath(path);
            }
        });
    }
    setHandler(kAppExit, [this] { close(); });
    setHandler(kAppAbout, [this] { showAbout(); });
    setHandler(kViewToolbar, [this] { toolbar_->setVisible(!toolbar_->isVisible()); });
    setHandler(kViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    setHandler(kFullScreen, [this] { toggleFullScreen(); });
    setHandler(kFullView, [view] { view->toggleFullView(); });
    setHandler(kZoomIn, [view] { view->zoomIn(); });
    setHandler(kZoomOut, [view] { view->zoomOut(); });
    setHandler(kNextFrame, [view] { view->nextFrame(); });
    setHandler(kPreviousFrame, [view] { view->previousFrame(); });
    setHandler(kDeleteFrame, [view] { view->deleteFrame(); });
    // Printing and the capture with synchronisation are disabled by their rules; their handlers do nothing.
    for (int never : {kFilePrint, kFilePrintPreview, kFilePrintSetup, kCaptureWithSync}) {
        // Registering empty handlers makes these commands count as handled when their rules are
        // evaluated.
        setHandler(never, [] {});
    }
    setHandler(kHistogram, [view] { view->toggleHistogram(); });
    // The session window opens and closes from the view.
    setHandler(kSessionWindow, [view] { view->toggleSessionWindow(); });
}

void MainFrame::setHandler(int commandId, std::function<void()> handler) {
    // A later call for the same id replaces the earlier handler.
    handlers_[commandId] = std::move(handler);
}

void MainFrame::runCommand(int commandId) {
    auto handler = handlers_.find(commandId);
    // If there is no handler, or the rule disables the command in the current state, the trigger
    // does nothing; the rule is told `true` for the handler because one was just found.
    if (handler == handlers_.end() || !commandUpdate(commandId, true, viewerState()).enabled) {
        return;
    }
    handler->second();
}

QAction* MainFrame::action(int commandId) const {
    auto found = actions_.find(commandId);
    return found == actions_.end() ? nullptr : found->second;
}

QLabel& MainFrame::pane(int paneId) {
    // Any id other than the frame-rate pane's gives the counters pane.
    return paneId == kFrameRatePane ? *frameRatePane_ : *countersPane_;
}

void MainFrame::showRecentFiles() {
    const QStringList& files = recentFiles_.files();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* entry = action(kRecentFile1 + i);
        // When the list is empty only the first entry is shown, with the command's own menu text;
        // the other entries are blanked and hidden.
        if (files.isEmpty()) {
            // The placeholder stands in for the empty list.
            entry->setText(i == 0 ? text(commandText(kRecentFile1)->menuText) : QString());
            entry->setVisible(i == 0);
        } else {
            // Entries take a mnemonic from their position, e.g. "&1 /data/a.bmp" for the first
            // file; entries past the end of the list are hidden.
            entry->setText(i < files.size() ? QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]) : QString());
            entry->setVisible(i < files.size());
        }
        entry->setStatusTip(text(commandText(kRecentFile1)->prompt));
    }
}

ViewerState MainFrame::viewerState() const {
    ViewerState state;
    // The view fills in its part first; the fields after this line belong to the frame.
    view_->fillState(state);
    state.fullScreen = fullScreen_;
    state.toolbarVisible = toolbar_->isVisible();
    state.statusBarVisible = statusBar()->isVisible();
    state.recentFiles = !recentFiles_.files().isEmpty();
    return state;
}

void MainFrame::updateCommands() {
    ViewerState state = viewerState();
    for (const auto& [commandId, command] : actions_) {
        CommandUpdate update = commandUpdate(commandId, handlers_.count(commandId) != 0, state);
        // Only values that differ from the rule are written, so a pass in a steady state changes
        // no action.
        if (command->isEnabled() != update.enabled) {
            command->setEnabled(update.enabled);
        }
        if (update.checked != command->isChecked()) {
            // An action becomes checkable the first time its rule checks it and then stays
            // checkable, so it can be unchecked later.
            command->setCheckable(update.checked || command->isCheckable());
            command->setChecked(update.checked);
        }
    }
    // The counters text is rebuilt from the document on each pass and written only when it has
    // changed.
    QString counters = countersPaneText(document_);
    if (countersPane_->text() != counters) {
        countersPane_->setText(counters);
    }
}

void MainFrame::toggleFullScreen() {
    if (fullScreen_) {
        leaveFullScreen();
    } else {
        enterFullScreen();
    }
    // The view is told the new mode after the window has switched.
    view_->setFrameFullScreen(fullScreen_);
}

void MainFrame::enterFullScreen() {
    statusBar()->hide();
    // Saved before anything changes, so leaving full screen restores the normal geometry.
    savedGeometry_ = geometry();
    // The desktop enlarged by a pixel to the left and top and two to the right and bottom, and by the
    // menu bar above it, so that only the picture area fills the screen.
    QRect fullScreen = QGuiApplication::primaryScreen()->geometry().adjusted(-1, -1, 2, 2);
    // For a 1920 × 1080 screen at the origin, the rectangle runs from (−1, −1) to (1921, 1081); a
    // 20-pixel menu bar then moves its top to −21, placing the menu bar above the screen.
    fullScreen.setTop(fullScreen.top() - menuBar()->sizeHint().height());
    // The toolbar floats at the screen's top left corner.
    removeToolBar(toolbar_);
    toolbar_->setAllowedAreas(Qt::NoToolBarArea);
    // The toolbar is taken out of the dock area and barred from every area before it becomes a
    // titled tool window of the frame.
    toolbar_->setParent(this, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    toolbar_->setWindowTitle(text(kFloatingToolbarTitle));
    toolbar_->move(0, 0);
    toolbar_->show();
    // Floating, the toolbar is as long as its buttons need (docked it takes the window's width).
    toolbar_->layout()->activate();
    toolbar_->resize(toolbar_->sizeHint());
    // The flag is set before the geometry changes, so isFullScreenMode already answers true during
    // the resize.
    fullScreen_ = true;
    setGeometry(fullScreen);
}

void MainFrame::leaveFullScreen() {
    // Docking is allowed again before the toolbar goes back to the top area, and the window then
    // returns to the geometry saved on entry.
    toolbar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar_->setParent(this, Qt::Widget);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    toolbar_->show();
    fullScreen_ = false;
    statusBar()->show();
    setGeometry(savedGeometry_);
}

void MainFrame::showAbout() {
    // Modal: returns only when the dialog closes.
    AboutDialog about(this);
    about.exec();
}

}  // namespace orvista
