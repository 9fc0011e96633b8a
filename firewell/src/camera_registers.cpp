/*
 * Simulates one camera's IIDC register space. Absolute addresses go either to the table areas,
 * which store quadlets as written, or to the command registers below kRegisterBase +
 * kCommandSpace, which are dispatched by offset. The current settings are one offset-to-value map.
 * Memory channels are whole copies of such maps: channel 0 is built by factorySettings, and each
 * other channel is the factory map with one model channel's entries laid over it. Reset and
 * channel loads replace the current map wholesale. Reads mix the map with read-only words derived
 * from the model. Writes are checked against the model's capabilities and transmitting_ before
 * they touch the map.
 */
#include "camera_registers.h"

namespace firewell {

namespace {

using namespace iidc;

// The video codes take three bits from kCodeShift up; video register writes keep only these bits,
// so any other bits read back 0.
constexpr std::uint32_t kCodeMask = 7u << kCodeShift;
constexpr std::uint32_t kCommandSpace = 0x10000;  // the command registers answer below base + this

// A table area's index in kTableAreas, and the quadlet index within that area.
struct TableSlot {
    std::size_t area;
    std::uint32_t quadlet;
};

std::optional<TableSlot> tableSlot(std::uint32_t address) {
    for (std::size_t i = 0; i < kTableAreas.size(); ++i) {
        const TableLocation location = tableLocation(kTableAreas[i]);
        // Subtracting before comparing keeps location.address + 4 * quadlets from being computed,
        // so it cannot overflow. An area of 4 quadlets at A answers A to A + 12; A + 16 is outside
        // it.
        if (address >= location.address && address - location.address < 4 * location.quadlets) {
            return TableSlot{i, (address - location.address) / 4};
        }
    }
    return std::nullopt;
}

// Puts two 16-bit halves into one word; width 640 and height 480 give 0x028001E0.
constexpr std::uint32_t pack(std::uint32_t high, std::uint32_t low) {
    return high << 16 | low;
}

// Which format-7 register an offset names: mode and field offset, when it lies in a block.
struct Format7Register {
    unsigned mode;
    std::uint32_t field;
};

std::optional<Format7Register> format7Register(std::uint32_t offset) {
    // Only offsets from the first block up to the start of block kMaxModes lie in a block. By the
    // register rules, offset 0x8108 gives mode 1 and field 8, the image position.
    if (offset < kFormat7Blocks || offset >= format7Block(kMaxModes)) {
        return std::nullopt;
    }
    return Format7Register{(offset - kFormat7Blocks) / kFormat7BlockStride,
                           (offset - kFormat7Blocks) % kFormat7BlockStride};
}

// Callers pass only the three video registers, so any offset other than rate and mode stands for
// the format register.
std::uint32_t formatCodes(const FormatModel& format, std::uint32_t offset) {
    switch (offset) {
        case kCurrentFrameRate:
            return format.rateCode << kCodeShift;
        case kCurrentVideoMode:
            return format.mode << kCodeShift;
        default:
            return format.format << kCodeShift;
    }
}

// Presence bits run downwards from bit 31: feature first + k sets kBit31 >> k, so k = 0 sets bit
// 31 and k = 2 sets bit 29.
std::uint32_t presenceWord(const Model& model, std::size_t first, std::size_t count) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if ((model.featureInquiry[first + k] & kInquiryPresent) != 0) {
            word |= kBit31 >> k;
        }
    }
    return word;
}

}  // namespace

// Each table area starts as zeros of its size. There are highestChannel() + 1 channels, all
// starting as the factory map.
CameraRegisters::CameraRegisters(Model model) : model_(std::move(model)) {
    for (std::size_t i = 0; i < kTableAreas.size(); ++i) {
        tables_[i].assign(tableLocation(kTableAreas[i]).quadlets, 0);
    }
    const Settings factory = factorySettings();
    channels_.assign(model_.highestChannel() + 1, factory);
    for (std::size_t c = 0; c < model_.channels.size(); ++c) {
        const ChannelModel& given = model_.channels[c];
        // Model channel c becomes memory channel c + 1, so channel 0 stays the factory settings.
        Settings& channel = channels_[c + 1];
        if (given.currentFormat) {
            for (std::uint32_t offset : {kCurrentFrameRate, kCurrentVideoMode, kCurrentVideoFormat}) {
                channel[offset] = formatCodes(model_.formats[*given.currentFormat], offset);
            }
        }
        for (const auto& [index, control] : given.featureControls) {
            channel[kFeatureIds[index]] = control;
        }
        // Raw register entries go in last, so they win over a format code or feature control at
        // the same offset.
        for (const auto& [offset, value] : given.registers) {
            channel[offset] = value;
        }
    }
    settings_ = factory;
}

// Only present features get a control entry, so an absent feature has no entry and reads 0. Every
// map built from this one holds the outputs, the three video registers and each format-7 mode's
// position and size, and the at() calls in reads rely on that.
CameraRegisters::Settings CameraRegisters::factorySettings() const {
    Settings settings;
    for (std::size_t i = 0; i < kFeatureCount; ++i) {
        if ((model_.featureInquiry[i] & kInquiryPresent) != 0) {
            settings[kFeatureIds[i]] = model_.featureControls[i];
        }
    }
    for (std::uint32_t offset : {kCurrentFrameRate, kCurrentVideoMode, kCurrentVideoFormat}) {
        settings[offset] = formatCodes(model_.formats[model_.currentFormat], offset);
    }
    settings[kOutputs] = 0;
    for (const FormatModel& format : model_.formats) {
        if (format.isFormat7()) {
            settings[format7Block(format.mode) + kImagePosition] = pack(format.left, format.top);
            settings[format7Block(format.mode) + kImageSize] = pack(format.width, format.height);
        }
    }
    for (const auto& [offset, value] : model_.registers) {
        settings[offset] = value;
    }
    return settings;
}

void CameraRegisters::reset() {
    // Loads channel 0 wholesale; saved channels 1 and up and the tables stay as they are.
    settings_ = channels_[0];
    currentChannel_ = 0;
    saveChannel_ = 0;
}

const FormatModel* CameraRegisters::format7Mode(unsigned mode) const {
    for (const FormatModel& format : model_.formats) {
        if (format.isFormat7() && format.mode == mode) {
            return &format;
        }
    }
    return nullptr;
}

std::uint32_t CameraRegisters::read(std::uint32_t address) const {
    if (address % 4 != 0) {
        return 0;
    }
    // Table areas are looked up before the command range, so a table address is always answered
    // from its table.
    if (const auto slot = tableSlot(address)) {
        return tables_[slot->area][slot->quadlet];
    }
    // Comparing with kRegisterBase before subtracting keeps the subtraction from wrapping.
    if (address < kRegisterBase || address - kRegisterBase >= kCommandSpace) {
        return 0;
    }
    return readCommandRegister(address - kRegisterBase);
}

std::uint32_t CameraRegisters::readCommandRegister(std::uint32_t offset) const {
    // Mode m's inquiry word at 4m gives the quadlet offset of its block, counted from
    // kInitialRegisterSpace, that is the byte distance divided by 4. A mode the model lacks reads
    // 0.
    if (offset >= kFormat7CsrInquiry && offset < kFormat7CsrInquiry + 4 * kMaxModes) {
        const unsigned mode = (offset - kFormat7CsrInquiry) / 4;
        return format7Mode(mode) == nullptr
                   ? 0
                   : (kRegisterBase + format7Block(mode) - kInitialRegisterSpace) / 4;
    }
    if (const auto f7 = format7Register(offset)) {
        const FormatModel* format = format7Mode(f7->mode);
        if (format == nullptr) {
            return 0;
        }
        switch (f7->field) {
            case kMaxImageSize:
                return pack(format->maxWidth, format->maxHeight);
            case kUnitSize:
                return pack(format->unitWidth, format->unitHeight);
            case kImagePosition:
            case kImageSize:
                // The map holds the position and size of every format-7 mode the model has, so
                // at() finds them here.
                return settings_.at(offset);
            default:
                return 0;
        }
    }
    // The inquiry words sit at each feature identifier, moved by kFeatureInquiries minus the first
    // identifier; by the rules, feature 0x800's word is at 0x500. Offsets in this range that name
    // no feature read 0.
    if (offset >= featureInquiry(kFeatureIds.front()) && offset <= featureInquiry(kFeatureIds.back())) {
        const auto index = featureIndex(offset - kFeatureInquiries + kFeatureIds.front());
        return index ? model_.featureInquiry[*index] : 0;
    }
    // A control register reads with the presence bit set only when the map has an entry, which
    // only present features get.
    if (featureIndex(offset)) {
        const auto setting = settings_.find(offset);
        return setting == settings_.end() ? 0 : kFeaturePresent | setting->second;
    }
    switch (offset) {
        case kBasicFunctionInquiry:
            return model_.basicFunctionInquiry;
        case kFeaturePresenceHigh:
            return presenceWord(model_, 0, kHighPresenceFeatures);
        case kFeaturePresenceLow:
            return presenceWord(model_, kHighPresenceFeatures, kFeatureCount - kHighPresenceFeatures);
        case kTransmission:
            return transmitting_ ? kBit31 : 0;
        case kMemorySaveChannel:
            return saveChannel_ << kChannelShift;
        case kCurrentMemoryChannel:
            return currentChannel_ << kChannelShift;
        case kOutputs:
            // Output lines come from the settings, in bits 0 to 7; the model's input states are
            // added in bits 8 to 15.
            return settings_.at(kOutputs) | model_.inputStates << 8;
        default:
            break;
    }
    // The video registers and the model's own registers fall through to here and read what the map
    // holds; anything else reads 0.
    const auto setting = settings_.find(offset);
    return setting == settings_.end() ? 0 : setting->second;
}

bool CameraRegisters::write(std::uint32_t address, std::uint32_t value) {
    if (address % 4 != 0) {
        return false;
    }
    if (const auto slot = tableSlot(address)) {
        tables_[slot->area][slot->quadlet] = value;
        return true;
    }
    if (address < kRegisterBase || address - kRegisterBase >= kCommandSpace) {
        return false;
    }
    return writeCommandRegister(address - kRegisterBase, value);
}

bool CameraRegisters::writeCommandRegister(std::uint32_t offset, std::uint32_t value) {
    // Feature controls and format-7 blocks are routed before the named registers.
    if (const auto index = featureIndex(offset)) {
        return writeFeature(*index, value);
    }
    if (format7Register(offset)) {
        return writeFormat7(offset, value);
    }
    switch (offset) {
        case kInitialize:
            // A write without bit 31 is accepted and does nothing.
            if ((value & kBit31) != 0) {
                if (transmitting_) {
                    return false;
                }
                reset();
            }
            return true;
        case kCurrentFrameRate:
        case kCurrentVideoMode:
        case kCurrentVideoFormat:
            if (transmitting_) {
                return false;
            }
            // Any code is stored, even one that names no format; currentFormat then gives nullopt
            // until the three registers match again.
            settings_[offset] = value & kCodeMask;
            return true;
        case kMemorySave:
            if ((value & kBit31) == 0) {
                return true;
            }
            // Saving into channel 0 is refused, so the factory settings persist and reset can
            // always restore them.
            if (saveChannel_ == 0) {
                return false;
            }
            channels_[saveChannel_] = settings_;
            return true;
        case kMemorySaveChannel:
        case kCurrentMemoryChannel: {
            // The channel number is the bits from kChannelShift up. The save channel may be set
            // while transmitting, but loading a channel is refused then. A load copies the whole
            // map.
            const unsigned channel = value >> kChannelShift;
            if (channel > model_.highestChannel()) {
                return false;
            }
            if (offset == kMemorySaveChannel) {
                saveChannel_ = channel;
                return true;
            }
            if (transmitting_) {
                return false;
            }
            settings_ = channels_[channel];
            currentChannel_ = channel;
            return true;
        }
        case kOutputs:
            // Only the model's lines are kept; with outputLines 2 the mask is 3, so writing 0xFF
            // stores 3.
            settings_[kOutputs] = value & ((1u << model_.outputLines) - 1);
            return true;
        default:
            break;
    }
    // Other offsets accept writes only when the model declares them; everything else is refused
    // and nothing changes.
    if (model_.registers.count(offset) != 0) {
        settings_[offset] = value;
        return true;
    }
    return false;
}

bool CameraRegisters::writeFeature(std::size_t index, std::uint32_t value) {
    const std::uint32_t inquiry = model_.featureInquiry[index];
    if ((inquiry & kInquiryPresent) == 0) {
        return false;
    }
    // The value bits are always writable; the on and automatic bits are writable only when the
    // inquiry offers them. All other bits, presence among them, keep their old value. A feature
    // with neither switch takes 0xFFFFFFFF only in its value bits.
    std::uint32_t& control = settings_[kFeatureIds[index]];
    std::uint32_t writable = kFeatureValueMask;
    writable |= (inquiry & kInquiryOnOff) != 0 ? kFeatureOn : 0;
    writable |= (inquiry & kInquiryAuto) != 0 ? kFeatureAuto : 0;
    control = (control & ~writable) | (value & writable);
    return true;
}

bool CameraRegisters::writeFormat7(std::uint32_t offset, std::uint32_t value) {
    // writeCommandRegister calls this only after format7Register has succeeded, so f7 is set.
    const auto f7 = format7Register(offset);
    const FormatModel* format = format7Mode(f7->mode);
    if (format == nullptr || transmitting_ || (f7->field != kImagePosition && f7->field != kImageSize)) {
        return false;
    }
    const std::uint32_t horizontal = value >> 16;
    const std::uint32_t vertical = value & 0xFFFF;
    // Both halves must be multiples of the unit; with unit 8 by 2, position 16,3 is refused
    // because 3 % 2 is 1.
    if (horizontal % format->unitWidth != 0 || vertical % format->unitHeight != 0) {
        return false;
    }
    // A position must start inside the sensor, and a size must be non-zero and no larger than the
    // sensor. Position plus size is not checked here; imageGeometry checks it.
    const bool fits = f7->field == kImagePosition
                          ? horizontal < format->maxWidth && vertical < format->maxHeight
                          : horizontal != 0 && vertical != 0 && horizontal <= format->maxWidth &&
                                vertical <= format->maxHeight;
    if (!fits) {
        return false;
    }
    settings_[offset] = value;
    return true;
}

std::optional<std::size_t> CameraRegisters::currentFormat() const {
    const unsigned format = settings_.at(kCurrentVideoFormat) >> kCodeShift;
    const unsigned mode = settings_.at(kCurrentVideoMode) >> kCodeShift;
    // The first model format with the same format and mode wins; the frame rate plays no part in
    // the match.
    for (std::size_t i = 0; i < model_.formats.size(); ++i) {
        if (model_.formats[i].format == format && model_.formats[i].mode == mode) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<ImageGeometry> CameraRegisters::imageGeometry() const {
    const auto index = currentFormat();
    if (!index) {
        return std::nullopt;
    }
    const FormatModel& format = model_.formats[*index];
    ImageGeometry geometry;
    geometry.outputBits = format.outputBits;
    // The rate comes from the current rate register, not from the format's own rateCode.
    geometry.framesPerSecond = framesPerSecond(settings_.at(kCurrentFrameRate) >> kCodeShift);
    if (!format.isFormat7()) {
        geometry.width = format.width;
        geometry.height = format.height;
        return geometry;
    }
    const std::uint32_t position = settings_.at(format7Block(format.mode) + kImagePosition);
    const std::uint32_t size = settings_.at(format7Block(format.mode) + kImageSize);
    geometry.left = position >> 16;
    geometry.top = position & 0xFFFF;
    geometry.width = size >> 16;
    geometry.height = size & 0xFFFF;
    // With maximum width 640, left 320 and width 400, the picture reaches 720, so there is no
    // geometry and no picture.
    if (geometry.left + geometry.width > format.maxWidth ||
        geometry.top + geometry.height > format.maxHeight) {
        return std::nullopt;
    }
    return geometry;
}

std::vector<std::uint8_t> CameraRegisters::tableBytes(TableArea area) const {
    std::vector<std::uint8_t> bytes;
    // Each quadlet goes most significant byte first; 0x11223344 gives 11 22 33 44.
    for (std::uint32_t quadlet : tables_[static_cast<std::size_t>(area)]) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(quadlet >> shift));
        }
    }
    return bytes;
}

}  // namespace firewell
