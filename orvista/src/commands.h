// The main window's commands: ids, menu texts, status-bar prompts and tooltips, the menus and the
// toolbar order, and the rules that enable and check each command from the viewer's state. The command
// id is each command's identity; the widgets only show what these rules say.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "camera/camera_state.h"

namespace orvista {

namespace command {
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kRecentFile1 = 57616;
inline constexpr int kRecentFileCount = 4;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kFullScreen = 32779;
inline constexpr int kFullView = 32780;
inline constexpr int kHistogram = 32809;
inline constexpr int kSessionWindow = 32807;
inline constexpr int kShowFrameRate = 32814;
inline constexpr int kZoomOut = 32776;
inline constexpr int kZoomIn = 32777;
inline constexpr int kDeviceSettings = 32781;
inline constexpr int kPreviewProfile = 32804;
inline constexpr int kMainProfile = 32805;
inline constexpr int kStartStopStream = 32782;
inline constexpr int kRecordVideo = 32808;
inline constexpr int kCaptureOnCommand = 32801;
inline constexpr int kCaptureFrameSet = 32783;
inline constexpr int kNextFrame = 32785;
inline constexpr int kPreviousFrame = 32784;
inline constexpr int kDeleteFrame = 32786;
inline constexpr int kSaveAllFrames = 32778;
inline constexpr int kCaptureWithSync = 32796;
inline constexpr int kSetBackground = 32798;
inline constexpr int kSubtractBackground = 32806;
// The standard editing and window keys of the accelerator table; nothing handles them.
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditPaste = 57637;
inline constexpr int kNextPane = 57680;
inline constexpr int kPreviousPane = 57681;
}  // namespace command

// Status-bar panes: the frame rate and the frame-set counters.
inline constexpr int kFrameRatePane = 61446;
inline constexpr int kCountersPane = 59142;
inline constexpr const char* kFrameRatePaneWidthText = "_________________99999.9";
inline constexpr const char* kCountersPaneWidthText =
    "кадров захвачено  - ___ , текущий кадр - ___  кадров удалено - ___";
inline constexpr const char* kIdlePrompt = "Ready";

struct CommandText {
    int id = 0;
    const char* menuText = nullptr;  // as stored: "&" marks the mnemonic, "\t" precedes the key shown
    const char* prompt = nullptr;    // status-bar prompt, or nullptr
    const char* tooltip = nullptr;   // or nullptr
};

// The texts of a command of the menu; nothing for an id that is not in the menu.
std::optional<CommandText> commandText(int id);

struct MenuText {
    const char* title;
    std::span<const int> commands;
};
// The menu bar, menu by menu, commands in order.
std::span<const MenuText> mainMenus();

// Toolbar resource 128, buttons in order; 0 marks a separator.
std::span<const int> toolbarButtons();

struct Accelerator {
    const char* keys;  // in QKeySequence's portable form
    int command;
};
std::span<const Accelerator> accelerators();

// What the view keeps beside the camera's state: its dialogs and windows, and the background.
struct ViewSide {
    bool settingsShown = false;
    bool sessionOpen = false;
    bool histogramShown = false;
    bool backgroundSet = false;
    bool subtractionOn = false;
};

// What the update rules look at.
struct ViewerState {
    bool picturePresent = false;
    bool fullScreen = false;
    bool toolbarVisible = true;
    bool statusBarVisible = true;
    bool recentFiles = false;  // the recent-file list has an entry
    int zoomStep = 0;
    bool fullViewOpen = false;
    unsigned framesCaptured = 0;
    CameraState camera;  // as the camera worker reported it last
    ViewSide side;
};

struct CommandUpdate {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandUpdate&) const = default;
};

// A command is enabled when it has a handler and its rule enables it; a command without handler is
// disabled (as is every command without a rule).
CommandUpdate commandUpdate(int id, bool hasHandler, const ViewerState& state);

}  // namespace orvista
