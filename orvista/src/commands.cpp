/*
 * Holds the main window's command data as constant tables: the texts of each command, the menus in
 * order, the toolbar order and the accelerator keys. The accessors below return these static
 * arrays as spans. ruleFor maps a command id and the viewer's state to an enabled/checked pair, or
 * to nothing for an id without a rule. commandUpdate then combines that pair with whether the
 * command has a handler. The camera commands' rules come from commandState; the others are written
 * out in the switch.
 */
#include "commands.h"

#include <algorithm>
#include <array>

#include "camera/command_rules.h"

namespace orvista {

using namespace command;

namespace {

// commandText searches this table by id in order, so the first entry wins if an id were listed
// twice. Of the four recent-file ids only kRecentFile1 has a text, and a null prompt or tooltip
// means the command shows none.
constexpr std::array kTexts = {
    CommandText{kFileOpen, "&Открыть...\tCtrl+O", nullptr, "Открыть ..."},
    CommandText{kFileSaveAs, "&Сохранить как...", nullptr, "Сохранить как..."},
    CommandText{kFilePrint, "&Печать...\tCtrl+P", nullptr, "Печать..."},
    CommandText{kFilePrintPreview, "&Предварительный просмотр", "Display full pages", "Print Preview"},
    CommandText{kFilePrintSetup, "&Настройка печати...", "Change the printer and printing options",
                "Print Setup"},
    CommandText{kRecentFile1, "Открытые файлы", "Open this document", nullptr},
    CommandText{kAppExit, "&Выход", "Quit the application; prompts to save documents", "Exit"},
    CommandText{kFullScreen, "&Во весь экран\tCtrl+F", nullptr, "Во весь экран"},
    CommandText{kFullView, "&Окно полного обзора\tCtrl+B", nullptr, "Окно полного обзора"},
    CommandText{kHistogram, "Гистограмма", "Показать гистограмму", "Гистограмма"},
    CommandText{kSessionWindow, "Окно сессии", "Показать окно сессии", "Окно сессии"},
    CommandText{kShowFrameRate, "Показать частоту кадров", nullptr, nullptr},
    CommandText{kZoomOut, "Уменьшить", nullptr, "Уменьшить"},
    CommandText{kZoomIn, "Увеличить", nullptr, "Увеличить"},
    CommandText{kViewToolbar, "&Рабочая панель", "Показать или скрыть панель управления",
                "Панель управления"},
    CommandText{kViewStatusBar, "&Строка состояния", "Показать или скрыть строку состояния",
                "Строка состояния"},
    CommandText{kDeviceSettings, "Настройки устройства", nullptr, "Настройки устройства"},
    CommandText{kPreviewProfile, "Профиль предпросмотра", nullptr, "Профиль предпросмотра"},
    CommandText{kMainProfile, "Основной профиль", nullptr, "Основной профиль"},
    CommandText{kStartStopStream, "Старт/Стоп потока", "Остановка или запуск видеопотока",
                "Старт/Стоп потока"},
    CommandText{kRecordVideo, "Запись видео", nullptr, "Запись видео"},
    CommandText{kCaptureOnCommand, "Режим захвата по команде", "Включить режим захвата по команде",
                "Режим захвата по команде"},
    CommandText{kCaptureFrameSet, "Захват набора кадров", "Захват подряд заданного числа кадров",
                "Захват набора кадров"},
    CommandText{kNextFrame, "Следующий кадр\tPgDn", "Показать следующий кадр", "Следующий кадр"},
    CommandText{kPreviousFrame, "Предыдущий кадр\tPgUp", "Показать предыдущий кадр", "Предыдущий кадр"},
    CommandText{kDeleteFrame, "Удалить кадр", "Удалить текущий кадр", "Удалить кадр"},
    CommandText{kSaveAllFrames, "Сохранить все кадры", nullptr, "Сохранить все кадры"},
    CommandText{kCaptureWithSync, "Захватить кадр с синхронизацией",
                "Захват кадра с генерацией сигнала синхронизации", "Захватить кадр с синхронизацией"},
    CommandText{kSetBackground, "Установить фон", "Установка фона для вычитания из потока", "Установить фон"},
    CommandText{kSubtractBackground, "Вычесть фон", "Вычитание фона из потока", "Вычесть фон"},
    CommandText{kAppAbout, "&О программе Orvista...", nullptr, "О программе Orvista..."},
};

// Each menu lists command ids in display order; kMenuBar's spans point into these arrays, which
// live for the whole run.
constexpr std::array kFileMenu = {kFileOpen,       kFileSaveAs,  kFilePrint, kFilePrintPreview,
                                  kFilePrintSetup, kRecentFile1, kAppExit};
constexpr std::array kViewMenu = {kFullScreen, kFullView, kHistogram,   kSessionWindow, kShowFrameRate,
                                  kZoomOut,    kZoomIn,   kViewToolbar, kViewStatusBar};
constexpr std::array kControlMenu = {kDeviceSettings, kPreviewProfile, kMainProfile};
constexpr std::array kVideoMenu = {kStartStopStream, kRecordVideo,   kCaptureOnCommand,
                                   kCaptureFrameSet, kNextFrame,     kPreviousFrame,
                                   kDeleteFrame,     kSaveAllFrames, kCaptureWithSync};
constexpr std::array kProcessingMenu = {kSetBackground, kSubtractBackground};
constexpr std::array kHelpMenu = {kAppAbout};

constexpr std::array kMenuBar = {
    MenuText{"&Файл", kFileMenu},
    MenuText{"&Вид", kViewMenu},
    MenuText{"&Управление", kControlMenu},
    MenuText{"&Видео", kVideoMenu},
    MenuText{"&Обработка", kProcessingMenu},
    MenuText{"&Справка", kHelpMenu},
};

// Zero is not a command id here: each 0 marks a separator between button groups, so a reader of
// toolbarButtons must skip it rather than look it up.
constexpr std::array kToolbar = {kFileOpen,
                                 kFileSaveAs,
                                 kSaveAllFrames,
                                 kRecordVideo,
                                 0,
                                 kFilePrint,
                                 0,
                                 kFullScreen,
                                 kFullView,
                                 kSessionWindow,
                                 0,
                                 kDeviceSettings,
                                 kPreviewProfile,
                                 kMainProfile,
                                 0,
                                 kStartStopStream,
                                 0,
                                 kCaptureOnCommand,
                                 kCaptureWithSync,
                                 0,
                                 kCaptureFrameSet,
                                 kNextFrame,
                                 kPreviousFrame,
                                 kDeleteFrame,
                                 kZoomIn,
                                 kZoomOut,
                                 0,
                                 kHistogram,
                                 kSubtractBackground,
                                 kSetBackground,
                                 0,
                                 kAppAbout};

// Several keys are bound to ids with no menu text, and the editing and pane keys have no handler.
// kFileNew and kFileSave have rules in ruleFor but still need a handler to be enabled. Undo, cut,
// copy and paste each have two key bindings to the same id.
constexpr std::array kAccelerators = {
    Accelerator{"Ctrl+N", kFileNew},   Accelerator{"Ctrl+O", kFileOpen},
    Accelerator{"Ctrl+S", kFileSave},  Accelerator{"Ctrl+P", kFilePrint},
    Accelerator{"Ctrl+Z", kEditUndo},  Accelerator{"Alt+Backspace", kEditUndo},
    Accelerator{"Ctrl+X", kEditCut},   Accelerator{"Shift+Del", kEditCut},
    Accelerator{"Ctrl+C", kEditCopy},  Accelerator{"Ctrl+Ins", kEditCopy},
    Accelerator{"Ctrl+V", kEditPaste}, Accelerator{"Shift+Ins", kEditPaste},
    Accelerator{"F6", kNextPane},      Accelerator{"Shift+F6", kPreviousPane},
};

// Shorthand for a rule's result; checked defaults to false, so most commands are plain enable or
// disable.
constexpr CommandUpdate enabledIf(bool enabled, bool checked = false) {
    return {enabled, checked};
}

// Gives the rule alone, regardless of handlers; std::nullopt means no rule, which commandUpdate
// turns into disabled and unchecked.
std::optional<CommandUpdate> ruleFor(int id, const ViewerState& s) {
    const CameraState& c = s.camera;
    const ViewSide& v = s.side;
    bool notLive = !c.streaming;
    bool frames = s.framesCaptured > 0;
    switch (id) {
        case kFileNew:
        case kFileOpen:
        case kAppAbout:
        case kAppExit:
            return enabledIf(true);
        case kFileSave:
        case kFileSaveAs:
            return enabledIf(s.picturePresent);
        // The four recent-file ids, kRecentFile1 to kRecentFile1 + 3 (kRecentFileCount of them),
        // share one rule: all are enabled once the list has any entry.
        case kRecentFile1:
        case kRecentFile1 + 1:
        case kRecentFile1 + 2:
        case kRecentFile1 + 3:
            return enabledIf(s.recentFiles);
        case kViewToolbar:
            return enabledIf(true, s.toolbarVisible);
        case kViewStatusBar:
            return enabledIf(true, s.statusBarVisible);
        case kFullScreen:
            return enabledIf(true, s.fullScreen);
        case kFullView:
            // Needs a picture to show; checked while the full-view window is open.
            return enabledIf(s.picturePresent, s.fullViewOpen);
        case kZoomIn:
            // Zoom in is allowed at steps 0, 1 and 2, and zoom out at any step above 0, so at step
            // 3 only zoom out is enabled and at step 0 only zoom in; both also need a picture and
            // no live stream.
            return enabledIf(notLive && s.picturePresent && s.zoomStep <= 2);
        case kZoomOut:
            return enabledIf(notLive && s.picturePresent && s.zoomStep > 0);
        case kNextFrame:
        case kPreviousFrame:
        case kDeleteFrame:
            // Browsing and deleting frames need at least one captured frame and no live stream;
            // saving them all needs only the frames.
            return enabledIf(frames && notLive);
        case kSaveAllFrames:
            return enabledIf(frames);
        case kStartStopStream:
        case kCaptureOnCommand:
        case kPreviewProfile:
        case kMainProfile:
        case kCaptureFrameSet:
        case kDeviceSettings: {
            // These camera commands pass their own id, cast to CameraCommand, together with the
            // camera state and whether the settings dialog is shown, so commandState decides both
            // enable and check for them.
            const CommandState rule = commandState(static_cast<CameraCommand>(id), c, v.settingsShown);
            return enabledIf(rule.enabled, rule.checked);
        }
        case kSessionWindow:
            return enabledIf(c.cameraPresent, v.sessionOpen);
        case kHistogram:
            return enabledIf(c.cameraPresent, v.histogramShown);
        case kSetBackground:
            // Setting a background needs a live stream from a present camera and is blocked while
            // subtraction is on. Subtraction needs a background already set and is checked while
            // it is on.
            return enabledIf(!v.subtractionOn && c.streaming && c.cameraPresent);
        case kSubtractBackground:
            return enabledIf(c.streaming && v.backgroundSet && c.cameraPresent, v.subtractionOn);
        default:
            // Printing, print preview and set-up, capture with synchronisation: disabled by their
            // update handlers; the rest have no rule of their own.
            return std::nullopt;
    }
}

}  // namespace

// Linear search over kTexts; ids not listed there, such as kFileNew or the later recent-file ids,
// give std::nullopt.
std::optional<CommandText> commandText(int id) {
    auto found =
        std::find_if(kTexts.begin(), kTexts.end(), [&](const CommandText& text) { return text.id == id; });
    if (found == kTexts.end()) {
        return std::nullopt;
    }
    return *found;
}

std::span<const MenuText> mainMenus() {
    return kMenuBar;
}

std::span<const int> toolbarButtons() {
    return kToolbar;
}

std::span<const Accelerator> accelerators() {
    return kAccelerators;
}

CommandUpdate commandUpdate(int id, bool hasHandler, const ViewerState& state) {
    std::optional<CommandUpdate> rule = ruleFor(id, state);
    if (!rule) {
        return {};
    }
    // A rule can enable only a command that has a handler, but checked passes through even without
    // a handler, so a command can show a checkmark while disabled.
    return {hasHandler && rule->enabled, rule->checked};
}

}  // namespace orvista
