/*
 * Carries out control-socket requests against the Simulator and formats the text camsim prints
 * about its cameras. carryOut dispatches on the verb: plug parses the sent model text and plugs a
 * camera with its flash file in the flash directory, unplug looks a camera up by name, and list
 * gathers one listing line per camera. Each outcome pairs the reply for the client with an
 * optional log line for the server's own output. Failures carry their message in the reply and
 * leave the log empty.
 */
#include "camera_control.h"

#include <cstdio>

namespace camsim {

namespace {

std::string hexModelCode(const Model& model) {
    // %04x pads to at least four hex digits, so model code 10 prints as "0x000a".
    char code[16];
    std::snprintf(code, sizeof(code), "0x%04x", static_cast<unsigned>(model.modelCode));
    return code;
}

ControlReply failed(const std::string& text) {
    return {false, text};
}

ControlOutcome plug(const ControlRequest& request, Simulator& simulator, const std::string& flashDirectory) {
    ModelResult parsed = parseModel(request.modelText, request.sourceName);
    if (!parsed.model) {
        return {failed(parsed.error), {}};
    }
    std::string error;
    SimulatedCamera* camera = plugCamera(simulator, *parsed.model, flashDirectory, error);
    if (camera == nullptr) {
        return {failed(error), {}};
    }
    return {{true, camera->name() + "\n"}, announcement(*camera)};
}

ControlOutcome unplug(const ControlRequest& request, Simulator& simulator) {
    SimulatedCamera* camera = simulator.find(request.cameraName);
    if (camera == nullptr) {
        return {failed("no camera " + request.cameraName), {}};
    }
    // A false result from unplug means the named camera exists but is not plugged.
    if (!simulator.unplug(*camera)) {
        return {failed(camera->name() + " is already unplugged"), {}};
    }
    return {{true, {}}, camera->name() + " unplugged"};
}

ControlOutcome list(const Simulator& simulator) {
    std::string lines;
    for (const SimulatedCamera* camera : simulator.allCameras()) {
        lines += listing(*camera) + "\n";
    }
    return {{true, lines}, {}};
}

}  // namespace

SimulatedCamera* plugCamera(Simulator& simulator, const Model& model, const std::string& flashDirectory,
                            std::string& error) {
    // The flash file's path is the directory, a slash, then the name flashFileName derives from
    // the model.
    return simulator.tryPlugWithFlashFile(model, flashDirectory + "/" + flashFileName(model), error);
}

std::string announcement(const SimulatedCamera& camera) {
    const Model& model = camera.model();
    return camera.name() + " " + model.name + " model " + hexModelCode(model) + " serial " +
           std::to_string(model.serial);
}

std::string listing(const SimulatedCamera& camera) {
    const Model& model = camera.model();
    return camera.name() + "\t" + model.name + "\t" + hexModelCode(model) + "\t" +
           std::to_string(model.serial) + "\t" + (camera.isPlugged() ? "plugged" : "unplugged");
}

ControlOutcome carryOut(const ControlRequest& request, Simulator& simulator,
                        const std::string& flashDirectory) {
    switch (request.verb) {
        case ControlVerb::Plug:
            return plug(request, simulator, flashDirectory);
        case ControlVerb::Unplug:
            return unplug(request, simulator);
        case ControlVerb::List:
            // List leaves the switch, so it shares the fall-through below with any verb value the
            // cases do not name.
            break;
    }
    return list(simulator);
}

}  // namespace camsim
