// The tool's thin layer over the camera API: listing the cameras, opening the one a command names, and
// reading and setting its features. Everything here is a call of optiport.h and its result.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera_text.h"
#include "feature_table.h"
#include "listing.h"
#include "optiport/optiport.h"

namespace cameratool {

// The descriptors of the camera list. The USB library prints the device paths it probes to standard
// output while it lists; they are kept out of the tool's output.
std::vector<CameraDescriptor> listDescriptors();

// The camera's model code and serial number; nullopt when it does not answer.
std::optional<Identity> readIdentity(const CameraDescriptor& camera);

// The camera list with each camera's identification.
std::vector<ListedCamera> listCameras();

// A camera the tool has opened (InitCamera) and whose data record it holds.
struct OpenCamera {
    CameraDescriptor descriptor{};
    std::string name;
    CameraDataRecord record{};
    CameraKind kind;

    const FormatEntry& currentFormat() const { return record.Formats[record.uCurrentFormat]; }
};

// Lists the cameras, picks the one `wanted` names (index or name) and opens it. nullopt with one line
// in `error` when there is no such camera or it cannot be opened or described.
std::optional<OpenCamera> openCamera(std::string_view wanted, std::string& error);

// Reads the data record again (after a format, area or preset change). False with `error` when the
// camera no longer describes itself or its current format is not among its formats.
bool refreshRecord(OpenCamera& camera, std::string& error);

// A feature's value: through the on/off switch for on/off features; nullopt when the camera API refuses.
std::optional<std::uint32_t> readFeature(const OpenCamera& camera, const Feature& feature);
// Sets a feature (already checked against its range); false when the camera API refuses.
bool writeFeature(const OpenCamera& camera, const Feature& feature, std::uint32_t value);

// The values 'info' shows: every feature the record describes and the settings without an inquiry
// word, by identifier; features the camera does not answer are left out.
std::map<std::uint32_t, std::uint32_t> readFeatureValues(const OpenCamera& camera);

}  // namespace cameratool
