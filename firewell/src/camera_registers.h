// The register space of one simulated IIDC camera: what a quadlet read answers and what a quadlet write
// does, in host byte order. Pure state, no locking; SimulatedCamera guards it.
//
// Rules of the registers (offsets from iidc::kRegisterBase unless absolute):
// - 0x000 initialize: writing bit 31 returns every setting to the factory settings.
// - 0x2E0 + 4m: quadlet offset of format-7 mode m's block (read only).
// - 0x400, 0x404, 0x408: basic function inquiry, feature presence high and low (read only).
// - 0x500 + (f - 0x800): inquiry word of feature f (read only).
// - 0x600, 0x604, 0x608: current frame rate, video mode and video format, the code in bits 29 to 31
//   (other bits read 0); any code is taken, so the three can be changed one after the other; the camera
//   delivers pictures only while they name one of its formats.
// - 0x614: bit 31 set while the camera transmits (read only; streaming starts and stops it).
// - 0x618: writing bit 31 saves the current settings into the channel in 0x620; reads 0.
// - 0x620: memory save channel in bits 28 to 31, 1 to the highest channel (channel 0 holds the factory
//   settings and cannot be saved into; 0 is kept but a save into it is refused).
// - 0x624: current memory channel in bits 28 to 31; writing loads the channel's settings.
// - feature control registers (offset = feature identifier, for the 17 features with inquiry words):
//   bit 31 presence (read only), bit 25 on (writable when the feature offers a switch), bit 24 automatic
//   (writable when it offers an automatic mode), bits 0 to 23 the value; absent features read 0 and
//   refuse writes.
// - 0x1E14: output lines in bits 0 to 7 (only the model's lines are writable), input lines in bits 8
//   to 15 (read only).
// - format-7 mode m's block at 0x8000 + 0x100 m: +0 maximum size and +4 unit size (read only), +8 image
//   position (left << 16 | top) and +0xC image size (width << 16 | height). A position must be a
//   multiple of the unit inside the sensor, a size a non-zero multiple of the unit no larger than the
//   sensor; other values are refused. Position and size together must lie within the sensor for the
//   camera to deliver pictures.
// - the model's own registers (0x1000 to 0x7FFC): 32 bits as written.
// - the table areas (absolute addresses, iidc::tableLocation): stored as written.
// The video registers, the memory channel load, format-7 positions and sizes and the initialize
// register refuse writes while the camera transmits. Every other address reads 0 and refuses writes.
//
// A memory channel keeps the feature control registers, the video registers, the outputs, the
// format-7 positions and sizes and the model's own registers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "iidc_registers.h"
#include "model.h"

namespace firewell {

// The picture the camera delivers in its current format: where it lies on the sensor, its size, its
// pixels (8 grey or 24 colour bits) and its rate.
struct ImageGeometry {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t outputBits = 8;
    double framesPerSecond = 1;

    std::size_t bytes() const { return std::size_t{width} * height * (outputBits / 8); }
};

class CameraRegisters {
public:
    explicit CameraRegisters(Model model);

    const Model& model() const { return model_; }

    // The content of the register at `address` (absolute); 0 for an address the camera does not answer.
    std::uint32_t read(std::uint32_t address) const;
    // Writes the register at `address`; false when the camera refuses the write (nothing changes).
    bool write(std::uint32_t address, std::uint32_t value);

    void setTransmitting(bool on) { transmitting_ = on; }

    // Every setting back to the factory settings and channel 0; saved channels and tables stay.
    void reset();

    // The model format the video registers name; nullopt when they name none.
    std::optional<std::size_t> currentFormat() const;
    // The picture of the current format; nullopt when the registers name no format or a format-7 area
    // runs over the sensor.
    std::optional<ImageGeometry> imageGeometry() const;

    // A table area's content as it travelled on the bus: each quadlet's bytes most significant first.
    std::vector<std::uint8_t> tableBytes(iidc::TableArea area) const;

private:
    using Settings = std::map<std::uint32_t, std::uint32_t>;  // offset -> value

    Settings factorySettings() const;
    const FormatModel* format7Mode(unsigned mode) const;
    std::uint32_t readCommandRegister(std::uint32_t offset) const;
    bool writeCommandRegister(std::uint32_t offset, std::uint32_t value);
    bool writeFeature(std::size_t index, std::uint32_t value);
    bool writeFormat7(std::uint32_t offset, std::uint32_t value);

    Model model_;
    Settings settings_;
    std::vector<Settings> channels_;  // channel 0 holds the factory settings
    std::array<std::vector<std::uint32_t>, iidc::kTableAreas.size()> tables_;
    unsigned saveChannel_ = 0;
    unsigned currentChannel_ = 0;
    bool transmitting_ = false;
};

}  // namespace firewell
