/*
 * Builds the static table that presetValueFields hands out. Each entry pairs a preset field's
 * model-file name with its PresetValues member and the linkwell::PresetField of the same spelling.
 */
#include "preset_values.h"

#include <array>

namespace camsim {

namespace {

// The macro stringizes its argument, so the model-file name, the member and the enumerator must
// all be spelled alike. For example, CAMSIM_FIELD(Gain) yields {"Gain", &PresetValues::Gain,
// linkwell::PresetField::Gain}.
#define CAMSIM_FIELD(field)                                        \
    PresetValueField {                                             \
#field, &PresetValues::field, linkwell::PresetField::field \
    }

const std::array kFields = {
    CAMSIM_FIELD(Left),
    CAMSIM_FIELD(Top),
    CAMSIM_FIELD(Width),
    CAMSIM_FIELD(Height),
    CAMSIM_FIELD(Shutter),
    CAMSIM_FIELD(Brightness),
    CAMSIM_FIELD(Gain),
    CAMSIM_FIELD(Red),
    CAMSIM_FIELD(Green),
    CAMSIM_FIELD(Blue),
    CAMSIM_FIELD(Gamma),
    CAMSIM_FIELD(Saturation),
    CAMSIM_FIELD(Bits),
    CAMSIM_FIELD(Format),
    CAMSIM_FIELD(TriggerMode),
    CAMSIM_FIELD(CommandDelay),
    CAMSIM_FIELD(CommandExposure),
    CAMSIM_FIELD(SignalInfo),
    CAMSIM_FIELD(uiStateComplete),
    CAMSIM_FIELD(FrameExposure),
    CAMSIM_FIELD(Sharpness),
    CAMSIM_FIELD(AutoExposure),
    CAMSIM_FIELD(Iris),
    CAMSIM_FIELD(Pan),
    CAMSIM_FIELD(Tilt),
};

#undef CAMSIM_FIELD

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const PresetValueField> presetValueFields() {
    return kFields;
}

}  // namespace camsim
