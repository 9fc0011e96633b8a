// The session window's commands: ids, tooltips, the order of its toolbar (resource 147) with the two
// separators that hold the embedded edits, and the rules that enable and check each command and the
// edits from the session's state.
#pragma once

#include <span>

namespace orvista {

namespace session_command {
inline constexpr int kInformation = 32792;
inline constexpr int kCapture = 32810;
inline constexpr int kOverlay = 32793;
inline constexpr int kRuler = 32811;
inline constexpr int kRulerEdits = 32812;  // the separator with the ruler and comment edits; their id too
inline constexpr int kZoomIn = 32802;
inline constexpr int kZoomOut = 32803;
inline constexpr int kPrevious = 32790;
inline constexpr int kNext = 32791;
inline constexpr int kDelete = 32789;
inline constexpr int kSaveAll = 32795;
inline constexpr int kInterval = 32815;
inline constexpr int kIntervalEdits = 107;  // the separator with the interval and number edits
}  // namespace session_command

inline constexpr const char* kSessionToolbarTitle = "Управление сессией";
inline constexpr const char* kSessionWindowTitle = "Окно сессии";
inline constexpr int kSessionToolbarId = 0xE800;

// One entry of the toolbar: a button, a plain separator (id 0) or a separator of `width` pixels that
// holds edits.
struct SessionToolbarEntry {
    int id = 0;
    int width = 0;  // non-zero: a separator holding edits
    const char* tooltip = nullptr;
};

std::span<const SessionToolbarEntry> sessionToolbar();

// What the rules look at.
struct SessionState {
    bool sessionSet = false;
    bool intervalMode = false;
    int frameCount = 0;
    int current = 0;
    int zoom = 1;
    bool rulerAvailable = false;
    bool rulerOn = false;
    bool overlayOn = true;
};

struct SessionCommandUpdate {
    bool enabled = false;
    bool checked = false;
    bool operator==(const SessionCommandUpdate&) const = default;
};

// The rule of a command of the toolbar; disabled for any other id.
SessionCommandUpdate sessionCommandUpdate(int id, const SessionState& state);
// The ruler-scale and ruler-unit edits are enabled while the ruler is on.
bool rulerEditsEnabled(const SessionState& state);
// The interval and number edits are enabled while interval capture is off.
bool intervalEditsEnabled(const SessionState& state);

}  // namespace orvista
