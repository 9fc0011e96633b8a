// What the tests and ipc_peer agree on: exit codes and the messages the peer's windows answer.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/ipc/message_window.h"

namespace peer {

// Exit codes.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 2;
inline constexpr int kTimedOut = 3;
inline constexpr int kWrongAnswer = 4;
inline constexpr int kCreated = 10;
inline constexpr int kOpened = 11;

inline constexpr std::uint32_t kCreatorMark = 0xC0FFEE;  // second word of a block its creator made
inline constexpr int kPeerWaitMs = 10000;

// Messages of the peer's windows.
inline constexpr std::uint32_t kAdd = platform::WM_USER;          // sent: returns wParam + lParam
inline constexpr std::uint32_t kRecord = platform::WM_USER + 1;   // posted: digest = digest * 31 + wParam
inline constexpr std::uint32_t kDigest = platform::WM_USER + 2;   // sent: returns the digest
inline constexpr std::uint32_t kAskBack = platform::WM_USER + 3;  // sent: sends kAdd(wParam, 0) to window
                                                                  // lParam, returns its answer + 1000

// The digest kRecord builds from posted values, for the test to compare with.
inline std::uint64_t digestOf(std::initializer_list<std::uint64_t> values) {
    std::uint64_t digest = 0;
    for (std::uint64_t value : values) {
        digest = digest * 31 + value;
    }
    return digest;
}

}  // namespace peer
