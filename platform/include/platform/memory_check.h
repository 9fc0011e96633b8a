// Checks whether an address range of this process may be read or written, by consulting the process's
// own mappings and their permissions, never by touching the memory.
#pragma once

#include <cstddef>

namespace platform {

bool isReadableRange(const void* address, std::size_t length);
bool isWritableRange(const void* address, std::size_t length);

// Whether a whole record a caller handed over can be read, or written; false for a null pointer.
template <typename Record>
bool isReadableRecord(const Record* record) {
    return record != nullptr && isReadableRange(record, sizeof(Record));
}
template <typename Record>
bool isWritableRecord(const Record* record) {
    return record != nullptr && isWritableRange(record, sizeof(Record));
}

}  // namespace platform
