/*
 * Wraps the camera API calls the tool needs: listing descriptors, reading identities, opening a
 * chosen camera, and reading or writing its features. openCamera lists the cameras, chooses one by
 * index or name through chooseCamera, and calls InitCamera and then refreshRecord.
 * readFeatureValues later uses the copied data record and camera kind to decide which features to
 * read. GetCameraID, InitCamera, GetCameraParams and the feature calls report failure as a zero
 * result.
 */
#include "optiport_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace cameratool {

namespace {

constexpr std::uint32_t kUsbInitNotReady = 3;  // InitCamera: the camera reported a non-zero status

// Runs `call` with standard output sent to /dev/null, then puts standard output back.
template <typename Call>
void withoutStandardOutput(Call call) {
    // The first flush sends already buffered text to the real output. The flush below pushes out
    // whatever the call buffered while output went to /dev/null, before the saved descriptor is
    // put back. If saving or redirecting fails, the call still runs with its output shown.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool muffled = saved >= 0 && null >= 0 && ::dup2(null, STDOUT_FILENO) >= 0;
    // The null descriptor can be closed at once, because dup2 has left standard output pointing at
    // the same file.
    if (null >= 0) {
        ::close(null);
    }
    call();
    if (muffled) {
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
    }
    if (saved >= 0) {
        ::close(saved);
    }
}

}  // namespace

std::vector<CameraDescriptor> listDescriptors() {
    auto list = std::make_unique<CameraList>();
    withoutStandardOutput([&] { GetCameraList(list.get()); });
    // The count is capped at the array size so the copy never reads past the end of Cameras.
    const std::uint32_t count = std::min<std::uint32_t>(list->uCount, OPTIPORT_MAX_CAMERAS);
    return {list->Cameras, list->Cameras + count};
}

std::optional<Identity> readIdentity(const CameraDescriptor& camera) {
    std::uint8_t block[kIdentificationBytes] = {};
    if (GetCameraID(&camera, block) == 0) {
        return std::nullopt;
    }
    return decodeIdentity(block);
}

std::vector<ListedCamera> listCameras() {
    std::vector<ListedCamera> cameras;
    for (const auto& descriptor : listDescriptors()) {
        cameras.push_back({descriptorName(descriptor), readIdentity(descriptor)});
    }
    return cameras;
}

std::optional<OpenCamera> openCamera(std::string_view wanted, std::string& error) {
    const std::vector<CameraDescriptor> descriptors = listDescriptors();
    std::vector<std::string> names;
    for (const auto& descriptor : descriptors) {
        names.push_back(descriptorName(descriptor));
    }
    const CameraChoice choice = chooseCamera(names, wanted);
    if (!choice.index) {
        error = choice.error;
        return std::nullopt;
    }
    OpenCamera camera;
    camera.descriptor = descriptors[*choice.index];
    camera.name = names[*choice.index];
    // A zero result is a failed open. For a USB camera, 3 is also refused, with its own message.
    const std::uint32_t init = InitCamera(&camera.descriptor);
    if (init == 0) {
        error = "camera " + camera.name + " could not be opened";
        return std::nullopt;
    }
    if (isUsbName(camera.name) && init == kUsbInitNotReady) {
        error = "camera " + camera.name + " reports that it is not ready (its status is not 0)";
        return std::nullopt;
    }
    if (!refreshRecord(camera, error)) {
        return std::nullopt;
    }
    return camera;
}

bool refreshRecord(OpenCamera& camera, std::string& error) {
    CameraDataRecord* record = nullptr;
    if (GetCameraParams(&camera.descriptor, &record) == 0 || record == nullptr) {
        error = "camera " + camera.name + " gives no description of itself";
        return false;
    }
    // The record is copied out of the pointer the API gives, and the kind is rebuilt from bus and
    // firmware version, so each refresh replaces both.
    camera.record = *record;
    camera.kind = {isUsbName(camera.name), camera.record.uFirmwareVersion};
    // This check is what lets currentFormat() index Formats without a test of its own.
    if (camera.record.uCurrentFormat >= formatCount(camera.record)) {
        error = "camera " + camera.name + " names a current format (" +
                std::to_string(camera.record.uCurrentFormat) + ") that it does not list";
        return false;
    }
    return true;
}

std::optional<std::uint32_t> readFeature(const OpenCamera& camera, const Feature& feature) {
    // Some reads succeed without storing a value; 0 is then what the tool shows.
    std::uint32_t value = 0;
    const std::int32_t result = feature.access == FeatureAccess::OnOff
                                    ? GetOnOffFeature(&camera.descriptor, feature.id, &value)
                                    : GetCameraFeature(&camera.descriptor, feature.id, &value);
    return result != 0 ? std::optional(value) : std::nullopt;
}

bool writeFeature(const OpenCamera& camera, const Feature& feature, std::uint32_t value) {
    return (feature.access == FeatureAccess::OnOff
                ? SetOnOffFeature(&camera.descriptor, feature.id, value)
                : SetCameraFeature(&camera.descriptor, feature.id, value)) != 0;
}

std::map<std::uint32_t, std::uint32_t> readFeatureValues(const OpenCamera& camera) {
    std::map<std::uint32_t, std::uint32_t> values;
    auto read = [&](const Feature& feature) {
        if (auto value = readFeature(camera, feature)) {
            values[feature.id] = *value;
        }
    };
    for (const auto& feature : knownFeatures()) {
        // Features without an inquiry slot are always tried; those with one are read only when the
        // record gives them a range.
        if (!inquirySlot(feature.id) || featureRange(feature, camera.record, camera.kind).range) {
            read(feature);
        }
    }
    // Each inquiry slot whose feature has no name but is marked present is then read too. Values
    // are keyed by identifier, so a feature read twice keeps its last value.
    for (std::size_t slot = 0; slot < std::size(camera.record.uFeatureInquiry); ++slot) {
        const std::optional<Feature> unnamed = findFeature(featureLabel(inquiryFeature(slot)));
        if (unnamed && unnamed->name.empty() && decodeInquiry(camera.record.uFeatureInquiry[slot]).present) {
            read(*unnamed);
        }
    }
    return values;
}

}  // namespace cameratool
