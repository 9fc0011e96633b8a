/*
 * Holds the session toolbar's layout as a fixed table and works out each command's enabled and
 * checked state from a SessionState snapshot. The empty entries carry neither an id nor a text,
 * and the two edit entries carry a width. sessionCommandUpdate maps an id to {enabled, checked};
 * an unknown id gets the default.
 */
#include "session/session_commands.h"

#include <array>

#include "popup_geometry.h"

namespace orvista {

using namespace session_command;

namespace {

constexpr std::array kToolbar = {
    SessionToolbarEntry{kInformation, 0, " Информация о сессии"},
    SessionToolbarEntry{kCapture, 0, " Захватить кадр"},
    SessionToolbarEntry{},
    SessionToolbarEntry{kOverlay, 0, " Показать и добавить в файл метаданные"},
    SessionToolbarEntry{kRuler, 0, " Добавить в файл линейку"},
    SessionToolbarEntry{kRulerEdits, 116, " Размерность масштаба линейки"},
    SessionToolbarEntry{kZoomIn, 0, " Увеличить"},
    SessionToolbarEntry{kZoomOut, 0, " Уменьшить"},
    SessionToolbarEntry{},
    SessionToolbarEntry{kPrevious, 0, " Показать предыдущий кадр"},
    SessionToolbarEntry{kNext, 0, " Показать следующий кадр"},
    SessionToolbarEntry{kDelete, 0, " Удалить текущий кадр"},
    SessionToolbarEntry{kSaveAll, 0, " Сохранить все кадры сессии"},
    SessionToolbarEntry{},
    SessionToolbarEntry{kInterval, 0, " Захватить и сохранить кадры через заданный интервал"},
    SessionToolbarEntry{kIntervalEdits, 164, " Период захвата и число кадров"},
};

}  // namespace

std::span<const SessionToolbarEntry> sessionToolbar() {
    return kToolbar;
}

SessionCommandUpdate sessionCommandUpdate(int id, const SessionState& s) {
    // frames means a session with at least one frame. browsing also rules out interval mode,
    // during which moving between frames, deleting and saving are off.
    bool frames = s.sessionSet && s.frameCount > 0;
    bool browsing = frames && !s.intervalMode;
    switch (id) {
        case kInformation:
            return {!s.intervalMode, false};
        case kCapture:
            return {s.sessionSet && !s.intervalMode, false};
        case kOverlay:
            return {true, s.overlayOn};
        case kRuler:
            return {s.rulerAvailable, s.rulerOn};
        case kZoomIn:
            // The limits match PopupView's zoom range of 1 to 5, so the buttons are disabled at
            // either end.
            return {frames && s.zoom < kMaxPopupZoom, false};
        case kZoomOut:
            return {frames && s.zoom > kMinPopupZoom, false};
        case kPrevious:
            return {browsing && s.current > 0, false};
        case kNext:
            // current counts from 0: with 3 frames, current 2 disables Next.
            return {browsing && s.current < s.frameCount - 1, false};
        case kDelete:
        case kSaveAll:
            return {browsing, false};
        case kInterval:
            // Interval stays enabled while it runs, so pressing it again stops it, and it shows as
            // checked during interval mode.
            return {s.sessionSet, s.intervalMode};
        default:
            return {};
    }
}

bool rulerEditsEnabled(const SessionState& state) {
    return state.rulerOn;
}

// The interval edits are locked while interval mode runs, since their values were read when it
// started.
bool intervalEditsEnabled(const SessionState& state) {
    return !state.intervalMode;
}

}  // namespace orvista
