/*
 * Records a 32-bit saturation value per table address in a process-wide array of kMostTables slots
 * guarded by one mutex. Declaring again for the same table overwrites its value, and a new table
 * takes the first free slot. Declaring fails when every slot holds another table. Withdrawing
 * frees the slot, and declaredSaturation returns a value only while the table is declared.
 */
#include "platform/saturation_declaration.h"

#include <array>
#include <mutex>

namespace platform {
namespace {

// A process has one camera API front, and so one table; a few more slots cost nothing.
constexpr std::size_t kMostTables = 4;

struct Declaration {
    const void* table = nullptr;
    std::uint32_t value = 0;
};

struct Declarations {
    std::mutex lock;
    std::array<Declaration, kMostTables> slots{};

    Declaration* find(const void* table) {
        for (Declaration& slot : slots) {
            if (slot.table == table) {
                return &slot;
            }
        }
        return nullptr;
    }
};

Declarations& declarations() {
    // A function-local static is built on first use, and its initialization is thread-safe.
    static Declarations all;
    return all;
}

}  // namespace

bool declareSaturationTable(const void* table, std::uint32_t value) {
    if (table == nullptr) {
        return false;
    }
    Declarations& all = declarations();
    std::lock_guard hold(all.lock);
    Declaration* slot = all.find(table);
    if (slot == nullptr) {
        // Free slots hold a null table, so searching for null finds the first free one; a null
        // table is rejected above, so it can never be stored.
        slot = all.find(nullptr);
    }
    if (slot == nullptr) {
        return false;
    }
    *slot = {table, value};
    return true;
}

void withdrawSaturationTable(const void* table) {
    if (table == nullptr) {
        return;
    }
    Declarations& all = declarations();
    std::lock_guard hold(all.lock);
    if (Declaration* slot = all.find(table)) {
        *slot = {};
    }
}

std::optional<std::uint32_t> declaredSaturation(const void* table) {
    if (table == nullptr) {
        return std::nullopt;
    }
    Declarations& all = declarations();
    std::lock_guard hold(all.lock);
    const Declaration* slot = all.find(table);
    return slot != nullptr ? std::optional(slot->value) : std::nullopt;
}

}  // namespace platform
