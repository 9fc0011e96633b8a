#include "platform/memory_check.h"

#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

// Walks /proc/self/maps in address order and checks that [begin, end) is covered without gaps by
// mappings that all carry the wanted permission ('r' or 'w').
bool rangeHasPermission(const void* address, std::size_t length, char permission) {
    if (address == nullptr) {
        return false;
    }
    auto begin = reinterpret_cast<std::uintptr_t>(address);
    if (length == 0) {
        return true;
    }
    if (begin + length < begin) {
        return false;  // wraps around the address space
    }
    std::uintptr_t end = begin + length;
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) {
        return false;
    }
    std::uintptr_t covered = begin;
    bool ok = false;
    char line[512];
    while (std::fgets(line, sizeof(line), maps) != nullptr) {
        unsigned long low = 0;
        unsigned long high = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &low, &high, perms) != 3) {
            continue;
        }
        if (high <= covered) {
            continue;
        }
        if (low > covered) {
            break;  // a hole before the range is covered
        }
        bool allowed = permission == 'r' ? perms[0] == 'r' : perms[1] == 'w';
        if (!allowed) {
            break;
        }
        covered = high;
        if (covered >= end) {
            ok = true;
            break;
        }
    }
    std::fclose(maps);
    return ok;
}

}  // namespace

bool isReadableRange(const void* address, std::size_t length) {
    return rangeHasPermission(address, length, 'r');
}

bool isWritableRange(const void* address, std::size_t length) {
    return rangeHasPermission(address, length, 'w');
}

}  // namespace platform
