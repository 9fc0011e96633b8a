// A simulated camera's flash memory and its controller, as the flash commands reach them: three blocks
// (0 the camera data record, 1 the parameter presets, 2 spare) of 16896 bytes each, room for the largest
// transfer the library makes (16834 bytes) rounded up to its 64-byte reads.
//
// Erased flash reads 0xFF, and programming can only clear bits: a programmed byte becomes old AND new,
// so data written over flash that was not erased comes out garbled, as on the real part. An erase
// (command 1) is finished by the status poll (command 0) that finds it done; the poll answers
//   0x80  while the erase is still busy (a fault a test arms with holdNextEraseBusy),
//   0x20  when the last erase failed (armed with failNextErase); the block keeps its content,
//   the number of the polled block otherwise: the flash is ready.
// Writes while an erase is busy fail, as do a second erase, a block above 2 and any transfer that runs
// past the end of its block. Pure state, no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace camsim {

inline constexpr std::size_t kFlashBlockCount = 3;
inline constexpr std::size_t kFlashBlockSize = 16896;
inline constexpr std::uint8_t kErasedFlashByte = 0xFF;
inline constexpr std::uint16_t kEraseBusyStatus = 0x80;
inline constexpr std::uint16_t kEraseFailedStatus = 0x20;

using FlashBlock = std::array<std::uint8_t, kFlashBlockSize>;
using FlashImage = std::array<FlashBlock, kFlashBlockCount>;

// Every byte erased.
FlashImage erasedFlashImage();

class FlashMemory {
public:
    explicit FlashMemory(const FlashImage& image) : image_(image) {}

    // Command 1. False (nothing started) for a block above 2 or while another erase is busy.
    bool startErase(std::uint32_t block);
    // Command 0: the status word. Nothing for a block above 2.
    std::optional<std::uint16_t> pollStatus(std::uint32_t block);
    // Command 2: programs `bytes` at `offset`. False, nothing written, when the block is above 2, the
    // bytes run past its end or an erase is busy.
    bool program(std::uint32_t block, std::uint32_t offset, std::span<const std::uint8_t> bytes);
    // Command 3: fills `out` from `offset`. False when the block is above 2 or the read runs past its end.
    bool read(std::uint32_t block, std::uint32_t offset, std::span<std::uint8_t> out) const;

    // Test access: the block becomes `bytes` followed by erased bytes. False, nothing changed, for a
    // block above 2 or more bytes than a block holds.
    bool replaceBlock(std::uint32_t block, std::span<const std::uint8_t> bytes);

    // Faults for the next erase: it fails (the block keeps its content), or it stays busy for `polls`
    // status polls before it completes. Both may be armed at once: busy first, then failed.
    void failNextErase() { failNextErase_ = true; }
    void holdNextEraseBusy(int polls) { nextEraseBusyPolls_ = polls > 0 ? polls : 0; }

    const FlashImage& image() const { return image_; }
    // Grows with every change of the content, so that an owner can tell when to save it.
    std::uint64_t revision() const { return revision_; }

private:
    enum class Phase { Ready, Erasing, Failed };

    void finishErase();

    FlashImage image_;
    Phase phase_ = Phase::Ready;
    std::uint32_t erasingBlock_ = 0;
    int busyPollsLeft_ = 0;
    bool eraseFails_ = false;
    bool failNextErase_ = false;
    int nextEraseBusyPolls_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace camsim
