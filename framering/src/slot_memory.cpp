#include "framering/slot_memory.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#ifndef MREMAP_DONTUNMAP
#define MREMAP_DONTUNMAP 4  // Linux 5.7; older C libraries lack the name
#endif

namespace framering {

namespace {

constexpr std::size_t kRegionAlignment = std::size_t{2} << 20;  // what one page table of x86-64 covers

std::size_t roundedUp(std::size_t bytes) {
    return (bytes + kRegionAlignment - 1) / kRegionAlignment * kRegionAlignment;
}

// A private anonymous mapping of `bytes` (a multiple of the alignment) at an aligned address: an
// oversized mapping trimmed at both ends. Null when it cannot be mapped.
std::uint8_t* mapAligned(std::size_t bytes) {
    const std::size_t oversized = bytes + kRegionAlignment;
    void* mapped = ::mmap(nullptr, oversized, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (begin + kRegionAlignment - 1) / kRegionAlignment * kRegionAlignment;
    if (aligned > begin) {
        ::munmap(mapped, aligned - begin);
    }
    const std::uintptr_t end = begin + oversized;
    if (end > aligned + bytes) {
        ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    }
    return reinterpret_cast<std::uint8_t*>(aligned);
}

}  // namespace

SlotMemory::SlotMemory(std::size_t slots, std::size_t frameBytes)
    : frameBytes_(frameBytes), regionBytes_(roundedUp(frameBytes == 0 ? 1 : frameBytes)) {
    landing_ = mapAligned(regionBytes_);
    for (std::size_t i = 0; landing_ != nullptr && i < slots; ++i) {
        std::uint8_t* slot = mapAligned(regionBytes_);
        if (slot == nullptr) {
            break;
        }
        slots_.push_back(slot);
    }
    if (landing_ == nullptr || slots_.size() != slots) {
        unmapAll();
        throw std::bad_alloc();
    }
    // Pages are faulted in here, once, rather than by the stream's first frames. Slot 0 lands first: its
    // pages are the landing buffer's, its own address holds none.
    std::memset(landing_, 0, regionBytes_);
    for (std::size_t i = 1; i < slots; ++i) {
        std::memset(slots_[i], 0, regionBytes_);
    }
    // Moving the landing pages to slot 0 and back tells whether this kernel moves pages.
    movesPages_ = !slots_.empty() && move(landing_, slots_[0]) && move(slots_[0], landing_);
}

SlotMemory::~SlotMemory() {
    unmapAll();
}

void SlotMemory::unmapAll() {
    if (landing_ != nullptr) {
        ::munmap(landing_, regionBytes_);
    }
    for (std::uint8_t* slot : slots_) {
        ::munmap(slot, regionBytes_);
    }
    landing_ = nullptr;
    slots_.clear();
}

// Moves the pages of one buffer to another's address. The source stays mapped, without pages
// (MREMAP_DONTUNMAP), so no address of ours is ever left unmapped for another mapping of the process to
// take; whatever the destination held goes.
bool SlotMemory::move(std::uint8_t* from, std::uint8_t* to) const {
    return ::mremap(from, regionBytes_, regionBytes_, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to) !=
           MAP_FAILED;
}

void SlotMemory::handOver(std::size_t landed, std::size_t nextLanding) {
    if (!movesPages_ || !move(landing_, slots_[landed])) {
        std::memcpy(slots_[landed], landing_, frameBytes_);
        return;
    }
    // When this move fails, the landing buffer stays mapped without pages: the next frame faults fresh
    // ones in, slower but just as right.
    move(slots_[nextLanding], landing_);
}

}  // namespace framering
