// The fields of a parameter preset by their names in model files, with the member of PresetValues that
// holds each and the library's own name for it (whose place in each layout the library defines).
#pragma once

#include <cstdint>
#include <span>

#include "camsim/model.h"
#include "record_fields.h"

namespace camsim {

struct PresetValueField {
    const char* name;
    std::uint16_t PresetValues::*member;
    linkwell::PresetField field;
};

std::span<const PresetValueField> presetValueFields();

}  // namespace camsim
