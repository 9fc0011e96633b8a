// The memory of a frame ring: a landing buffer at a fixed address, which a producer writes each frame
// into, and one buffer per slot at an address of its own. Handing the landed frame to a slot moves the
// landing buffer's pages to the slot's address and another slot's pages to the landing address: the
// kernel moves page-table entries (mremap), no byte is copied. The buffers are aligned to and sized in
// 2 MiB, so that whole page tables move at once. Where the kernel cannot move pages (before Linux 5.7),
// the frame is copied instead.
//
// All buffers are private anonymous memory: no two addresses ever show the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace framering {

class SlotMemory {
public:
    // `slots` buffers and the landing buffer of at least `frameBytes` each. Throws std::bad_alloc when
    // the memory cannot be mapped.
    SlotMemory(std::size_t slots, std::size_t frameBytes);
    ~SlotMemory();
    SlotMemory(const SlotMemory&) = delete;
    SlotMemory& operator=(const SlotMemory&) = delete;

    std::uint8_t* landing() const { return landing_; }
    std::uint8_t* slot(std::size_t index) const { return slots_[index]; }
    std::size_t frameBytes() const { return frameBytes_; }
    // Whether frames are handed over by moving pages (else by copying).
    bool movesPages() const { return movesPages_; }

    // The frame in the landing buffer goes to slot `landed`; slot `nextLanding`'s pages become the
    // landing buffer's (its own address keeps no pages until a frame is handed to it). Only the
    // producer's thread writes the landing buffer, and not during this call.
    void handOver(std::size_t landed, std::size_t nextLanding);

private:
    void unmapAll();
    bool move(std::uint8_t* from, std::uint8_t* to) const;

    std::size_t frameBytes_;
    std::size_t regionBytes_;  // frameBytes_ rounded up to 2 MiB
    std::uint8_t* landing_ = nullptr;
    std::vector<std::uint8_t*> slots_;
    bool movesPages_ = false;
};

}  // namespace framering
