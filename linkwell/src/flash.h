// The camera's flash memory: numbered blocks (0 camera data record, 1 presets, 2 spare), read in
// 64-byte exchanges and written whole after an erase.
#pragma once

#include <cstdint>

namespace linkwell {

inline constexpr std::uint32_t kRecordBlock = 0;  // the camera data record
inline constexpr std::uint32_t kPresetBlock = 1;  // SaveData, the presets
inline constexpr std::uint32_t kMaxFlashBlock = 2;
inline constexpr std::uint32_t kMaxFlashTransfer = 16834;
// How often the erase status is polled before the write gives up: 50 ms apart, so about ten seconds.
inline constexpr int kMaxErasePolls = 200;

// Reads `size` bytes from the start of `block` of device `index` into `buffer`.
bool readFlash(int index, std::uint32_t block, std::uint32_t size, std::uint8_t* buffer);

// Erases `block` and writes `size` bytes of `data` to it from offset 0.
bool writeFlash(int index, std::uint32_t block, std::uint32_t size, const std::uint8_t* data);

}  // namespace linkwell
