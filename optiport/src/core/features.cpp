// Camera parameters and features: USB cameras through the USB library with the colour tables the front
// builds, IEEE 1394 cameras through their IIDC registers.
#include <cstring>
#include <new>

#include "feature_ids.h"
#include "firewire_registers.h"
#include "front.h"
#include "platform/memory_check.h"
#include "platform/pause.h"
#include "tables/table_builders.h"

namespace optiport {
namespace {

// Pause after the preset save or preset load register writes, before the front goes on to touch
// other registers.
constexpr unsigned kRegisterSettleMs = 1000;
// Written to the memory-save register after the channel is set; this starts the save.
constexpr std::uint32_t kStartSave = 0x80000000u;
// Value of a format's format register that marks a partial (scan-area) format; only such formats
// get uPartial and their Format7 mode fields filled.
constexpr std::uint32_t kFormat7 = 0xE0000000u;

// USB table numbers.
constexpr std::uint32_t kUsbRedTable = 1;
constexpr std::uint32_t kUsbBlueTable = 2;
constexpr std::uint32_t kUsbGammaTable = 3;
constexpr std::uint32_t kUsbGreenTable = 4;
// Used in place of table 3 while logTableFlag_ is non-zero.
constexpr std::uint32_t kUsbLogGammaTable = 100;
// Table number under which UpdateDACTable sends a USB camera's DAC table.
constexpr std::uint32_t kUsbDacTable = 150;
// Below this firmware version a USB camera takes its colour gains as tables.
constexpr std::uint32_t kFirmwareWithGainValues = 4;

// Maps a colour-gain feature to its USB table number. Any identifier other than red or green, blue
// included, yields the blue table.
std::uint32_t usbColourTable(std::uint32_t colour) {
    switch (colour) {
        case feature::kRed:
            return kUsbRedTable;
        case feature::kGreen:
            return kUsbGreenTable;
        default:
            return kUsbBlueTable;
    }
}

// The fields of the IEEE 1394 description that the front reads (byte offsets).
namespace description {
// Byte offsets into the description block that the 1394 library fills. Format i starts at 12 +
// 92·i, Format7 mode k at 2000 + 44·k, and the register pair of video mode m at 2388 + 16·m.
constexpr std::size_t kFormatCount = 4;
constexpr std::size_t kCurrentFormat = 8;
constexpr std::size_t kFormats = 12;
constexpr std::size_t kFormatBytes = 92;
constexpr std::size_t kFormatRegister = 52;
constexpr std::size_t kModeRegister = 56;
constexpr std::size_t kFrameRateRegister = 64;
constexpr std::size_t kHeight = 68;
constexpr std::size_t kWidth = 72;
constexpr std::size_t kTransferBits = 76;
constexpr std::size_t kOutputBits = 80;
constexpr std::size_t kPixelCode = 84;
constexpr std::size_t kFirmwareVersion = 1484;
constexpr std::size_t kName = 1488;
constexpr std::size_t kSecondName = 1743;
constexpr std::size_t kFormat7Modes = 2000;
constexpr std::size_t kFormat7ModeBytes = 44;
constexpr std::size_t kFormat7ModeCount = 8;
constexpr std::size_t kRegisterBase = 2352;
constexpr std::size_t kFormat7Registers = 2388;
constexpr std::size_t kFormat7RegisterBytes = 16;
constexpr std::size_t kMemoryChannelRegister = 2556;
constexpr std::size_t kCurrentVideoMode = 2868;
constexpr std::size_t kBasicFunctionInquiry = 2876;
constexpr std::size_t kFeatureInquiry = 2888;
}  // namespace description

// Reads a native-order word through memcpy, so offsets need no alignment. Nothing checks that
// offset + 4 stays within N.
template <std::size_t N>
std::uint32_t wordAt(const std::array<std::uint8_t, N>& block, std::size_t offset) {
    std::uint32_t word = 0;
    std::memcpy(&word, block.data() + offset, sizeof(word));
    return word;
}

template <std::size_t N>
void putWord(std::array<std::uint8_t, N>& block, std::size_t offset, std::uint32_t word) {
    std::memcpy(block.data() + offset, &word, sizeof(word));
}

// Example: format 3 starts at 12 + 92·3 = 288, so its height word is at 288 + 68 = 356.
std::size_t formatAt(std::uint32_t index) {
    return description::kFormats + description::kFormatBytes * index;
}

}  // namespace

// The record pointer is checked for writability before any camera is reached. Both buses hand out
// the same front-owned parameterRecord_, which the next call overwrites.
std::int32_t Front::getCameraParams(const CameraDescriptor* camera, CameraDataRecord** record) {
    if (!platform::isWritableRecord(record)) {
        return 0;
    }
    switch (busOf(camera)) {
        case Bus::Usb:
            if (usb_.readDeviceParams(camera, parameterRecord_.get()) == 0) {
                return 0;
            }
            *record = parameterRecord_.get();
            return 1;
        case Bus::Firewire:
            return getFirewireParams(camera, record);
        case Bus::None:
            break;
    }
    return 0;
}

// A register base of 0 makes the call fail at once. The description block stays in description_
// after the call, and setFormat and setFirewireScanArea read their register addresses from it.
std::int32_t Front::getFirewireParams(const CameraDescriptor* camera, CameraDataRecord** record) {
    if (registerBase_ == 0) {
        return 0;
    }
    if (!ensureBlock(description_)) {
        return 0;
    }
    Description& block = *description_;
    // The block is zeroed and the register base is put at offset 2352 before the read, so the
    // library receives the base inside the block it fills.
    block.fill(0);
    putWord(block, description::kRegisterBase, registerBase_);
    if (firewire_.readDeviceParams(camera, block.data()) == 0) {
        return 0;
    }
    CameraDataRecord& out = *parameterRecord_;
    // Capping at LINKWELL_MAX_FORMATS keeps the loop inside the record's Formats array.
    const std::uint32_t count =
        std::min<std::uint32_t>(wordAt(block, description::kFormatCount), LINKWELL_MAX_FORMATS);
    out.uFormatCount = count;
    out.uCurrentFormat = wordAt(block, description::kCurrentFormat);
    // Partial formats take the Format7 mode entries in the order they occur. For example, if
    // formats 1 and 4 are Format7, format 1 reads the mode at 2000 and format 4 the mode at 2044.
    // Any partial format after the eighth is reported as fixed.
    std::size_t format7Mode = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = formatAt(i);
        FormatEntry& entry = out.Formats[i];
        std::memcpy(entry.szName, block.data() + at, sizeof(entry.szName));
        entry.uHeight = wordAt(block, at + description::kHeight);
        entry.uWidth = wordAt(block, at + description::kWidth);
        entry.uTransferBits = wordAt(block, at + description::kTransferBits);
        entry.uOutputBits = wordAt(block, at + description::kOutputBits);
        entry.uPixelCode = wordAt(block, at + description::kPixelCode);
        const bool partial = wordAt(block, at + description::kFormatRegister) == kFormat7 &&
                             format7Mode < description::kFormat7ModeCount;
        entry.uPartial = partial ? 1 : 0;
        if (partial) {
            const std::size_t mode =
                description::kFormat7Modes + description::kFormat7ModeBytes * format7Mode++;
            entry.uMaxSize = wordAt(block, mode);
            entry.uUnitSize = wordAt(block, mode + 4);
            entry.uPosition = wordAt(block, mode + 8);
        }
    }
    out.uFirmwareVersion = wordAt(block, description::kFirmwareVersion);
    // All 255 descriptor bytes are copied, wValue and bValue included, from offsets 1488 to 1742.
    // The second name follows directly at 1743.
    std::memcpy(out.Descriptor.szName, block.data() + description::kName, sizeof(CameraDescriptor));
    std::memcpy(out.szSecondName, block.data() + description::kSecondName, sizeof(out.szSecondName));
    out.uBasicFunctionInquiry = wordAt(block, description::kBasicFunctionInquiry);
    out.uFeaturePresenceHigh = wordAt(block, description::kBasicFunctionInquiry + 4);
    out.uFeaturePresenceLow = wordAt(block, description::kBasicFunctionInquiry + 8);
    // The inquiry words are consecutive 4-byte words starting at offset 2888.
    for (std::size_t k = 0; k < LINKWELL_FEATURE_INQUIRY_COUNT; ++k) {
        out.uFeatureInquiry[k] = wordAt(block, description::kFeatureInquiry + 4 * k);
    }
    // The preset is read live from the memory-channel register whose address the description
    // holds. Its top 4 bits are the channel, matching the preset << 28 that loadParams writes.
    out.uCurrentPreset = readRegister(camera, wordAt(block, description::kMemoryChannelRegister)) >> 28;
    *record = parameterRecord_.get();
    return 1;
}

// For 1394, the format index is checked against the count from the last GetCameraParams, and live
// video is stopped before the frame-rate, mode and format registers are written, in that order. A
// descriptor that names no camera still yields 1.
std::int32_t Front::setFormat(const CameraDescriptor* camera, std::uint32_t format) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usb_.setFormat(camera->szName, format) != 0 ? 1 : 0;
        case Bus::Firewire: {
            // The format's register values come from the description of the last GetCameraParams.
            if (description_ == nullptr || format >= parameterRecord_->uFormatCount) {
                return 0;
            }
            stopVideoStream(camera);
            const std::size_t at = formatAt(format);
            const std::uint32_t mode = wordAt(*description_, at + description::kModeRegister);
            writeRegister(camera, registerBase_ + firewire::kFrameRate,
                          wordAt(*description_, at + description::kFrameRateRegister));
            writeRegister(camera, registerBase_ + firewire::kVideoMode, mode);
            writeRegister(camera, registerBase_ + firewire::kVideoFormat,
                          wordAt(*description_, at + description::kFormatRegister));
            parameterRecord_->uCurrentFormat = format;
            // A scan area set before the next GetCameraParams goes to the registers of this mode.
            putWord(*description_, description::kCurrentVideoMode, mode);
            return 1;
        }
        case Bus::None:
            break;
    }
    return 1;
}

std::int32_t Front::setScanArea(const CameraDescriptor* camera, std::uint32_t left, std::uint32_t top,
                                std::uint32_t width, std::uint32_t height) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usb_.setScanArea(camera->szName, left, top, width, height) != 0 ? 1 : 0;
        case Bus::Firewire:
            return setFirewireScanArea(camera, left, top, width, height);
        case Bus::None:
            break;
    }
    return 0;
}

// The call only works on the current format of the last GetCameraParams, and only if that format
// is partial. Example: uMaxSize 0x05000400 gives a maximum of 1280×1024, and uUnitSize 0x00080002
// gives units of 8×2. Then left 8, width 640, top 2, height 480 passes the checks, while left 4
// fails.
std::int32_t Front::setFirewireScanArea(const CameraDescriptor* camera, std::uint32_t left, std::uint32_t top,
                                        std::uint32_t width, std::uint32_t height) {
    CameraDataRecord& record = *parameterRecord_;
    if (description_ == nullptr || record.uCurrentFormat >= LINKWELL_MAX_FORMATS) {
        return 0;
    }
    FormatEntry& entry = record.Formats[record.uCurrentFormat];
    const std::uint64_t maxWidth = entry.uMaxSize >> 16;
    const std::uint64_t maxHeight = entry.uMaxSize & 0xFFFF;
    const std::uint32_t unitWidth = entry.uUnitSize >> 16;
    const std::uint32_t unitHeight = entry.uUnitSize & 0xFFFF;
    // Sums in 64 bits: a left and width that wrap around 32 bits must not pass for a small area.
    const bool fits = std::uint64_t{left} + width <= maxWidth && std::uint64_t{top} + height <= maxHeight;
    const bool onUnits = unitWidth != 0 && unitHeight != 0 && left % unitWidth == 0 &&
                         width % unitWidth == 0 && top % unitHeight == 0 && height % unitHeight == 0;
    if (entry.uPartial == 0 || !fits || width == 0 || height == 0 || !onUnits) {
        return 0;
    }
    // If the transmission feature cannot be read, transmitting stays 0 and the area is still
    // written.
    std::uint32_t transmitting = 0;
    getCameraFeature(camera, feature::kTransmission, &transmitting);
    if (transmitting != 0) {
        return 0;
    }
    // The top 3 bits of the current video-mode word select the register pair. Example: 0x40000000
    // >> 29 = 2, so the position register address is at 2388 + 32 = 2420 and the size register
    // address is at 2424.
    const std::uint32_t mode = wordAt(*description_, description::kCurrentVideoMode) >> 29;
    const std::size_t registers = description::kFormat7Registers + description::kFormat7RegisterBytes * mode;
    // maxWidth and maxHeight are at most 0xFFFF, so an area that fits keeps left, top, width and
    // height within 16 bits through the shifts. The packing matches uPosition's layout.
    const std::uint32_t position = (left << 16) | top;
    writeRegister(camera, wordAt(*description_, registers), position);
    writeRegister(camera, wordAt(*description_, registers + 4), (width << 16) | height);
    // The description and the handed-out record are both updated, so they agree on the new size
    // without a fresh GetCameraParams.
    const std::size_t at = formatAt(record.uCurrentFormat);
    putWord(*description_, at + description::kWidth, width);
    putWord(*description_, at + description::kHeight, height);
    entry.uPosition = position;
    entry.uWidth = width;
    entry.uHeight = height;
    return 1;
}

std::int32_t Front::setCameraFeature(const CameraDescriptor* camera, std::uint32_t feature,
                                     std::uint32_t value) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return setUsbFeature(camera, feature, value);
        case Bus::Firewire:
            return setFirewireFeature(camera, feature, value);
        case Bus::None:
            break;
    }
    return 0;
}

// For a colour gain, the firmware version must come back with result exactly 1. Cameras below
// version 4 then get a gain table first, and if no table can be built the value is not sent at
// all. Results of the table sends are ignored; the call's result is only that of the final feature
// set.
std::int32_t Front::setUsbFeature(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t value) {
    const char* name = camera->szName;
    if (firewire::isColourGain(id)) {
        std::uint32_t firmware = 0;
        if (usb_.getUrgentInfo(name, &firmware) != 1) {
            return 0;
        }
        if (firmware < kFirmwareWithGainValues) {
            const auto table = tables::usbColourGainTable(value);
            if (!table) {
                return 0;
            }
            // A camera that refuses the table (monochrome format, gains as values) still gets the value.
            usb_.sendTable(name, usbColourTable(id), static_cast<std::uint32_t>(table->size()),
                           table->data());
        }
    } else if (id == feature::kSaturation) {
        // Rebuilds the front's saturation table for the new value before the value itself is sent.
        rebuildSaturationTable(value);
    } else if (id == feature::kGamma) {
        // logTableFlag_ is set by setOnOffFeature for any USB feature, so the last on/off switch
        // of any feature decides which gamma table goes out.
        if (logTableFlag_ != 0) {
            const auto table = tables::usbLogGammaTable(value);
            usb_.sendTable(name, kUsbLogGammaTable, static_cast<std::uint32_t>(table.size()), table.data());
        } else {
            const auto table = tables::usbGammaTable(value);
            usb_.sendTable(name, kUsbGammaTable, static_cast<std::uint32_t>(table.size()), table.data());
        }
    }
    return usb_.setCameraFeature(name, id, value) != 0 ? 1 : 0;
}

// Identifiers below 0x5000 read the register first, so featureWord can combine the new value with
// its current contents; higher identifiers start from 0. Tables are written before the feature
// register. The result is 1 whatever the register writes did.
std::int32_t Front::setFirewireFeature(const CameraDescriptor* camera, std::uint32_t id,
                                       std::uint32_t value) {
    const std::uint32_t address = registerBase_ + firewire::writeOffset(id);
    const std::uint32_t current = id < 0x5000 ? readRegister(camera, address) : 0;
    if (firewire::isColourGain(id)) {
        if (const auto table = tables::ieee1394ColourGainTable(value)) {
            // table->size() / 4 converts the table's byte count into the word count writeTable
            // takes.
            writeTable(camera, firewire::colourTableArea(id), table->data(), table->size() / 4);
        }
    } else if (id == feature::kSaturation) {
        useSaturation(value);
    } else if (id == feature::kGamma) {
        const auto table = tables::ieee1394GammaTable(value);
        writeTable(camera, firewire::kGammaTableArea, table.data(), table.size() / 4);
    }
    writeRegister(camera, address, firewire::featureWord(id, current, value));
    return 1;
}

// For 1394, the register is read at readOffset, which may differ from the writeOffset that
// setFirewireFeature writes, and featureValue extracts the value from it.
std::int32_t Front::getCameraFeature(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t* value) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usb_.getCameraFeature(camera->szName, id, value) != 0 ? 1 : 0;
        case Bus::Firewire:
            if (!platform::isWritableRecord(value)) {
                return 0;
            }
            *value =
                firewire::featureValue(id, readRegister(camera, registerBase_ + firewire::readOffset(id)));
            return 1;
        case Bus::None:
            break;
    }
    return 0;
}

// The flag is stored for any feature identifier and before the library call, so it changes even
// when that call fails.
std::int32_t Front::setOnOffFeature(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t value) {
    if (busOf(camera) == Bus::Usb) {
        // The gamma feature of a USB camera takes the logarithmic table while this switch was last on.
        logTableFlag_ = value;
        return usb_.setOnOffFeature(camera->szName, id, value) != 0 ? 1 : 0;
    }
    return setSwitch(camera, id, value, firewire::kOnOffBit, usb_.setOnOffFeature);
}

std::int32_t Front::setAutoFeature(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t value) {
    return setSwitch(camera, id, value, firewire::kAutoBit, usb_.setAutoFeature);
}

std::int32_t Front::getOnOffFeature(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t* value) {
    return getSwitch(camera, id, value, firewire::kOnOffBit, usb_.getOnOffFeature);
}

std::int32_t Front::getAutoFeature(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t* value) {
    return getSwitch(camera, id, value, firewire::kAutoBit, usb_.getAutoFeature);
}

// For 1394 this is a read-modify-write of one bit at the feature's write address. For USB, the
// library setter's result is returned unchanged, not folded to 0 or 1.
std::int32_t Front::setSwitch(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t value,
                              std::uint32_t bit, UsbSwitchSetter usbSetter) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usbSetter(camera->szName, id, value);
        case Bus::Firewire: {
            const std::uint32_t address = registerBase_ + firewire::writeOffset(id);
            writeRegister(camera, address, firewire::withSwitch(readRegister(camera, address), bit, value));
            return 1;
        }
        case Bus::None:
            break;
    }
    return 0;
}

// For 1394, the register at the read address is reduced to 0 or 1 by testing the given bit.
std::int32_t Front::getSwitch(const CameraDescriptor* camera, std::uint32_t id, std::uint32_t* value,
                              std::uint32_t bit, UsbSwitchGetter usbGetter) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usbGetter(camera->szName, id, value);
        case Bus::Firewire:
            if (!platform::isWritableRecord(value)) {
                return 0;
            }
            *value = (readRegister(camera, registerBase_ + firewire::readOffset(id)) & bit) != 0 ? 1 : 0;
            return 1;
        case Bus::None:
            break;
    }
    return 0;
}

// The channel goes into the save-channel register as preset << 28 before kStartSave is written, so
// the save targets that channel. Example: preset 2 is written as 0x20000000.
std::int32_t Front::saveParams(const CameraDescriptor* camera, std::uint32_t preset) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usb_.saveParams(camera->szName, preset) != 0 ? 1 : 0;
        case Bus::Firewire:
            writeRegister(camera, registerBase_ + feature::kSaveChannel, preset << 28);
            writeRegister(camera, registerBase_ + firewire::kMemorySave, kStartSave);
            platform::pauseMs(kRegisterSettleMs);
            return 1;
        case Bus::None:
            break;
    }
    return 0;
}

// After a USB preset load, gamma, the colour gains and saturation are passed to reapply, and its
// result becomes the call's. For 1394, video is stopped, the channel is written and the front
// pauses before reapply runs without saturation; the result is 1 whatever reapply returns.
std::int32_t Front::loadParams(const CameraDescriptor* camera, std::uint32_t preset) {
    switch (busOf(camera)) {
        case Bus::Usb:
            if (usb_.loadParams(camera->szName, preset) == 0) {
                return 0;
            }
            return reapply(camera, {feature::kGamma, feature::kRed, feature::kBlue, feature::kGreen,
                                    feature::kSaturation});
        case Bus::Firewire:
            stopVideoStream(camera);
            writeRegister(camera, registerBase_ + feature::kMemoryChannel, preset << 28);
            platform::pauseMs(kRegisterSettleMs);
            reapply(camera, {feature::kGamma, feature::kRed, feature::kBlue, feature::kGreen});
            return 1;
        case Bus::None:
            break;
    }
    return 0;
}

// For 1394: a null table with size 0 yields 1 and a null table with any other size yields 0. A
// table needs at least 128·4 = 512 readable bytes, and only the first 512 are written.
std::int32_t Front::updateDacTable(const CameraDescriptor* camera, const std::uint8_t* table,
                                   std::uint32_t size) {
    switch (busOf(camera)) {
        case Bus::Usb:
            return usb_.sendTable(camera->szName, kUsbDacTable, size, table) != 0 ? 1 : 0;
        case Bus::Firewire: {
            // The camera's DAC table area takes 128 words: a shorter table would be read beyond its end.
            const std::size_t bytes = std::size_t{firewire::kDacTableWords} * 4;
            if (table == nullptr) {
                return size == 0 ? 1 : 0;
            }
            if (size < bytes || !platform::isReadableRange(table, size)) {
                return 0;
            }
            writeTable(camera, firewire::kDacTableArea, table, firewire::kDacTableWords);
            return 1;
        }
        case Bus::None:
            break;
    }
    return 0;
}

}  // namespace optiport
