/*
 * Models a block-erased flash chip over an in-memory image. Erases are asynchronous: startErase
 * arms one erase, which one-shot settings can delay by busy polls or make fail, and pollStatus
 * advances and completes it. program can only clear bits, replaceBlock overwrites a block
 * outright, and every change increments revision_.
 */
#include "camsim/flash_memory.h"

#include <algorithm>
#include <utility>

namespace camsim {

namespace {

bool fits(std::uint32_t block, std::uint32_t offset, std::size_t size) {
    // Written so that nothing can overflow: the offset is checked first, then the size is compared
    // with the room left. For example, offset 16 allows at most kFlashBlockSize - 16 bytes.
    return block < kFlashBlockCount && offset <= kFlashBlockSize && size <= kFlashBlockSize - offset;
}

}  // namespace

FlashImage erasedFlashImage() {
    FlashImage image;
    for (FlashBlock& block : image) {
        block.fill(kErasedFlashByte);
    }
    return image;
}

bool FlashMemory::startErase(std::uint32_t block) {
    if (block >= kFlashBlockCount || phase_ == Phase::Erasing) {
        return false;
    }
    phase_ = Phase::Erasing;
    erasingBlock_ = block;
    // std::exchange consumes the one-shot settings, so they apply to this erase only. The next
    // erase is immediate and succeeds unless the settings are armed again.
    eraseFails_ = std::exchange(failNextErase_, false);
    busyPollsLeft_ = std::exchange(nextEraseBusyPolls_, 0);
    if (busyPollsLeft_ == 0) {
        finishErase();
    }
    return true;
}

void FlashMemory::finishErase() {
    if (eraseFails_) {
        phase_ = Phase::Failed;
        return;
    }
    image_[erasingBlock_].fill(kErasedFlashByte);
    phase_ = Phase::Ready;
    ++revision_;
}

std::optional<std::uint16_t> FlashMemory::pollStatus(std::uint32_t block) {
    if (block >= kFlashBlockCount) {
        return std::nullopt;
    }
    // With two busy polls armed, the first two polls return kEraseBusyStatus and the third
    // finishes the erase. A failed erase keeps reporting kEraseFailedStatus until another erase
    // starts.
    if (phase_ == Phase::Erasing) {
        if (busyPollsLeft_ > 0) {
            --busyPollsLeft_;
            return kEraseBusyStatus;
        }
        finishErase();
    }
    return phase_ == Phase::Failed ? kEraseFailedStatus : static_cast<std::uint16_t>(block);
}

bool FlashMemory::program(std::uint32_t block, std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    if (!fits(block, offset, bytes.size()) || phase_ == Phase::Erasing) {
        return false;
    }
    if (bytes.empty()) {
        return true;
    }
    auto target = image_[block].begin() + offset;
    // Each written byte is ANDed into the held one, since flash bits only go from 1 to 0: 0xF0
    // programmed with 0x3C becomes 0x30. Only an erase or replaceBlock sets bits again.
    std::transform(bytes.begin(), bytes.end(), target, target, [](std::uint8_t written, std::uint8_t held) {
        return static_cast<std::uint8_t>(written & held);
    });
    ++revision_;
    return true;
}

bool FlashMemory::read(std::uint32_t block, std::uint32_t offset, std::span<std::uint8_t> out) const {
    if (!fits(block, offset, out.size())) {
        return false;
    }
    std::copy_n(image_[block].begin() + offset, out.size(), out.begin());
    return true;
}

bool FlashMemory::replaceBlock(std::uint32_t block, std::span<const std::uint8_t> bytes) {
    if (!fits(block, 0, bytes.size())) {
        return false;
    }
    FlashBlock& target = image_[block];
    std::copy(bytes.begin(), bytes.end(), target.begin());
    std::fill(target.begin() + static_cast<std::ptrdiff_t>(bytes.size()), target.end(), kErasedFlashByte);
    ++revision_;
    return true;
}

}  // namespace camsim
