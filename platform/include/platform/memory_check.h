// Checks whether an address range of this process may be read or written, by consulting the process's
// own mappings and their permissions, never by touching the memory.
#pragma once

#include <cstddef>

namespace platform {

bool isReadableRange(const void* address, std::size_t length);
bool isWritableRange(const void* address, std::size_t length);

}  // namespace platform
