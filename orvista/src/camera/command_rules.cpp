/*
 * Decides whether each camera command's menu entry is enabled and checked, from the camera state
 * and from whether the settings dialog counts as shown.
 */
#include "command_rules.h"

namespace orvista {

CommandState commandState(CameraCommand command, const CameraState& camera, bool settingsShown) {
    const bool present = camera.cameraPresent;
    switch (command) {
        case CameraCommand::StartStop:
            return {present, camera.liveMode && camera.streaming};
        case CameraCommand::CaptureOnCommand:
            // Unlike the others, this command is enabled by the trigger feature rather than by a
            // camera being present.
            return {camera.triggerAvailable, camera.triggerMode};
        case CameraCommand::PreviewProfile:
            return {present, camera.currentPreset == 1 && camera.streaming};
        case CameraCommand::MainProfile:
            return {present, camera.currentPreset == 2 && camera.streaming};
        case CameraCommand::FrameSetCapture:
            // A frame set capture is never shown as checked.
            return {present, false};
        case CameraCommand::DeviceSettings:
            return {present, settingsShown && present};
    }
    // Reached only for a value outside the enumerators: disabled and unchecked.
    return {};
}

}  // namespace orvista
