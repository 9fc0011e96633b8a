// Keeps the shared blocks of this process from crashing it when their file is cut short. Another process
// of the user may truncate a block's file while it is mapped; touching a page past the new end then
// raises SIGBUS. While a block is guarded, such a fault grows its file back to the block's size (the lost
// part reads as zeros, for every process that maps it) and the access goes on. A SIGBUS anywhere else is
// passed to the handler that was there before, or ends the process as it would have.
#pragma once

#include <cstddef>

namespace platform::mapping {

// Guards the mapping [data, data + size) of the file open on `fd` until unguard(data). False when no
// more blocks can be guarded (the block then works unguarded).
bool guard(void* data, std::size_t size, int fd);
void unguard(void* data);

}  // namespace platform::mapping
