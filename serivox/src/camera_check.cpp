/*
 * Turns one check into the two texts. With no camera, the previous serial stays and the status is
 * kStatusNoDevices. Otherwise a readable identification replaces the serial. A model code found in
 * the table turns the status into kStatusCheckedPrefix followed by the model's name, and any other
 * outcome leaves kStatusModelUnknown.
 */
#include "camera_check.h"

namespace serivox {

CheckTexts checkFirstCamera(CameraSource& cameras, std::span<const ModelEntry> models,
                            const std::string& previousSerial) {
    std::vector<CameraDescriptor> list = cameras.listCameras();
    if (list.empty()) {
        return {previousSerial, kStatusNoDevices};
    }
    CheckTexts texts{previousSerial, kStatusModelUnknown};
    IdentificationBlock block{};
    std::string modelCode;  // stays empty, matching no entry, when the read fails
    if (cameras.readIdentification(list.front(), block)) {
        Identification identification = readIdentification(block);
        texts.serial = identification.serialText;
        modelCode = identification.modelCode;
    }
    if (const ModelEntry* model = findModel(models, modelCode)) {
        texts.status = std::string(kStatusCheckedPrefix) + model->name;
    }
    return texts;
}

}  // namespace serivox
