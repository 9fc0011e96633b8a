// The check: reads the identification of the first attached camera and gives the serial and status
// texts the dialog shows.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "identification.h"
#include "model_table.h"
#include "optiport/optiport.h"

namespace serivox {

inline constexpr const char* kStatusNoDevices = "Устройств не обнаружено";
inline constexpr const char* kStatusModelUnknown = "Модель устройства не установлена";
inline constexpr const char* kStatusCheckedPrefix = "Проверено устройство: ";

// Where the cameras come from: Optiport in the program, fakes in tests.
class CameraSource {
public:
    virtual ~CameraSource() = default;
    // The attached cameras, in the order of the camera list.
    virtual std::vector<CameraDescriptor> listCameras() = 0;
    // Fills `block` with the camera's identification block; false when it could not be read.
    virtual bool readIdentification(const CameraDescriptor& camera, IdentificationBlock& block) = 0;
};

struct CheckTexts {
    std::string serial;
    std::string status;
};

// Checks the first camera of the list. The serial text keeps `previousSerial` when there is no camera
// or its identification cannot be read; the status names the model found in `models`, or says why
// none was.
CheckTexts checkFirstCamera(CameraSource& cameras, std::span<const ModelEntry> models,
                            const std::string& previousSerial);

}  // namespace serivox
