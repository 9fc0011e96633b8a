// The maker's camera models by model code, and the lookup of a camera's model.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace serivox {

struct ModelEntry {
    const char* name;
    const char* code;  // four hexadecimal digits, as the serial text writes the model code
};

inline constexpr std::size_t kModelSlots = 50;

// The model table. Codes are lower case, except one whose letter is upper case while another model
// carries the same code in lower case; the lookup compares exactly, so that entry is never found.
extern const std::array<ModelEntry, kModelSlots> kModelTable;

// The first entry whose code equals `modelCode` byte for byte (case matters); nullptr when none does.
const ModelEntry* findModel(std::span<const ModelEntry> table, std::string_view modelCode);

}  // namespace serivox
