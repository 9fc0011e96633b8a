// When the view's camera commands are enabled and checked.
#pragma once

#include <cstdint>

#include "camera_state.h"

namespace orvista {

enum class CameraCommand : std::uint32_t {
    StartStop = 32782,         // "Старт/Стоп потока"
    CaptureOnCommand = 32801,  // "Режим захвата по команде"
    PreviewProfile = 32804,    // "Профиль предпросмотра": preset 1
    MainProfile = 32805,       // "Основной профиль": preset 2
    FrameSetCapture = 32783,   // "Захват набора кадров"
    DeviceSettings = 32781,    // "Настройки устройства"
};

struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

CommandState commandState(CameraCommand command, const CameraState& camera, bool settingsShown);

}  // namespace orvista
