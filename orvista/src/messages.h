// Every window message Orvista's view receives: from the camera library through the SDK, and Orvista's
// own between its windows. They travel through the platform's message windows like any other message of
// the system; wParam is 0 for every sender.
#pragma once

#include <cstdint>

namespace orvista {

inline constexpr std::uint32_t kDeviceChangeMessage = 0x52D;       // attached cameras changed (sent)
inline constexpr std::uint32_t kStopStreamMessage = 0x52E;         // no sender: drop background, stop
inline constexpr std::uint32_t kFrameReadyMessage = 0x52F;         // a frame was written (posted)
inline constexpr std::uint32_t kFrameErrorMessage = 0x539;         // lParam 4 or 5; not handled
inline constexpr std::uint32_t kPopupClosedMessage = 0x554;        // lParam: the popup's role (posted)
inline constexpr std::uint32_t kHistogramClosedMessage = 0x555;    // the histogram window closes (posted)
inline constexpr std::uint32_t kSettingsClosedMessage = 0x556;     // the settings dialog closes (posted)
inline constexpr std::uint32_t kModesToggleStreamMessage = 0x559;  // start/stop around a change (sent)
inline constexpr std::uint32_t kCameraChosenMessage = 0x55A;       // a camera chosen in the settings (sent)
inline constexpr std::uint32_t kSessionCaptureMessage = 0x55E;     // capture one frame into the session
inline constexpr std::uint32_t kSyncTriggerMessage = 0x563;        // capture-on-command box clicked (sent)
inline constexpr std::uint32_t kInput0HighMessage = 0x568;         // no sender: input-event texts
inline constexpr std::uint32_t kInput0LowMessage = 0x569;
inline constexpr std::uint32_t kInput1HighMessage = 0x56A;
inline constexpr std::uint32_t kInput1LowMessage = 0x56B;

}  // namespace orvista
