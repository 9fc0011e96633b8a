/*
 * Builds the flash contents a simulated camera starts with, taken from its Model. cameraDataRecord
 * fills the camera-data record: the format table, the current format and preset, the firmware
 * version, the name and the inquiry words. saveDataBytes lays out the presets in the layout the
 * firmware version selects, and initialFlashImage writes both into an erased image. initialPresets
 * supplies one default preset when the model lists none, and both the record's preset-count word
 * and the presets block come from its result.
 */
#include "camsim/flash_content.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "preset_values.h"

namespace camsim {

namespace {

// The records are little-endian; filled as structs, they are copied into flash byte for byte.
static_assert(std::endian::native == std::endian::little, "flash records are built in host order");

constexpr std::uint16_t kPlainSaturation = 100;

// Packs two 16-bit values into one word, the first in the high half: 1920 (0x0780) and 1080
// (0x0438) give 0x07800438.
std::uint32_t highAndLow(std::uint16_t high, std::uint16_t low) {
    return static_cast<std::uint32_t>(high) << 16 | low;
}

FormatEntry formatEntry(const VideoFormat& format) {
    FormatEntry entry{};
    // The entry starts zeroed and at most sizeof(szName) - 1 bytes are copied, so a long name is
    // cut short and still ends with a zero.
    std::memcpy(entry.szName, format.name.data(), std::min(format.name.size(), sizeof(entry.szName) - 1));
    entry.uHeight = format.height;
    entry.uWidth = format.width;
    entry.uTransferBits = format.transferBits;
    entry.uOutputBits = format.outputBits;
    entry.uPixelCode = format.pixelCode;
    entry.uPartial = format.partial ? 1 : 0;
    entry.uMaxSize = highAndLow(format.maxWidth, format.maxHeight);
    entry.uUnitSize = highAndLow(format.unitWidth, format.unitHeight);
    entry.uPosition = highAndLow(format.left, format.top);
    return entry;
}

std::uint8_t savedPresetIndex(const Model& model) {
    return model.savedPresetIndexOverride.value_or(model.currentPreset);
}

// The presets block in the layout the firmware selects: the saved preset index, then every field each
// preset's layout has, little-endian.
std::vector<std::uint8_t> saveDataBytes(const Model& model, bool basicLayout) {
    const auto layout = basicLayout ? linkwell::PresetLayout::Basic : linkwell::PresetLayout::Extended;
    std::vector<std::uint8_t> block(linkwell::saveDataSize(layout), 0);
    block[0] = savedPresetIndex(model);
    std::vector<PresetValues> presets = initialPresets(model);
    // Presets beyond LINKWELL_PRESET_COUNT are dropped. Slots without a preset keep their zero
    // bytes.
    for (std::size_t i = 0; i < presets.size() && i < LINKWELL_PRESET_COUNT; ++i) {
        for (const PresetValueField& field : presetValueFields()) {
            linkwell::writePresetField(block, layout, static_cast<int>(i), field.field,
                                       presets[i].*field.member);
        }
    }
    return block;
}

}  // namespace

std::vector<PresetValues> initialPresets(const Model& model) {
    if (!model.presets.empty()) {
        return model.presets;
    }
    PresetValues preset;
    preset.Saturation = kPlainSaturation;
    // An out-of-range currentFormat leaves the geometry, shutter and format fields at their
    // PresetValues defaults, so only Saturation is set.
    if (model.currentFormat < model.formats.size()) {
        const VideoFormat& format = model.formats[model.currentFormat];
        preset.Left = format.left;
        preset.Top = format.top;
        preset.Width = format.width;
        preset.Height = format.height;
        // The shutter value starts equal to the format height.
        preset.Shutter = format.height;
        preset.Format = static_cast<std::uint16_t>(model.currentFormat);
    }
    return {preset};
}

CameraDataRecord cameraDataRecord(const Model& model) {
    CameraDataRecord record{};
    // Only as many formats as the record has slots are copied. uFormatCount may be overridden to a
    // value that differs from that count.
    std::size_t formats = std::min(model.formats.size(), std::size(record.Formats));
    record.uFormatCount = model.formatCountOverride.value_or(static_cast<std::uint32_t>(formats));
    record.uCurrentFormat = model.currentFormat;
    for (std::size_t i = 0; i < formats; ++i) {
        record.Formats[i] = formatEntry(model.formats[i]);
    }
    record.uCurrentPreset = savedPresetIndex(model);
    record.uFirmwareVersion = model.firmwareVersion;
    static_assert(kMaxNameLength + 3 == sizeof(record.Descriptor.szName),
                  "a model's longest name leaves room for the \"-N\" suffix and the terminating zero");
    std::memcpy(&record.Descriptor, model.name.data(),
                std::min(model.name.size(), sizeof(record.Descriptor)));
    std::size_t presetCount = initialPresets(model).size();
    // initialPresets never returns an empty list, so the subtraction cannot wrap: three presets
    // give 2, unless the model overrides the word.
    record.uBasicFunctionInquiry =
        model.basicFunctionInquiry.value_or(static_cast<std::uint32_t>(presetCount - 1));
    for (const auto& [identifier, word] : model.featureInquiry) {
        // Identifiers that featureInquiryIndex does not map to a slot are skipped without an
        // error.
        if (auto index = linkwell::featureInquiryIndex(identifier)) {
            record.uFeatureInquiry[*index] = word;
        }
    }
    return record;
}

std::vector<std::uint8_t> saveDataBlock(const Model& model) {
    return saveDataBytes(model,
                         linkwell::layoutForFirmware(model.firmwareVersion) == linkwell::PresetLayout::Basic);
}

FlashImage initialFlashImage(const Model& model) {
    CameraDataRecord record = cameraDataRecord(model);
    FlashMemory flash(erasedFlashImage());
    // replaceBlock fills the rest of each block with the erased byte, so bytes past the record or
    // the presets read as erased flash.
    flash.replaceBlock(kCameraDataBlock, {reinterpret_cast<const std::uint8_t*>(&record), sizeof(record)});
    flash.replaceBlock(kSaveDataBlock, saveDataBlock(model));
    return flash.image();
}

}  // namespace camsim
