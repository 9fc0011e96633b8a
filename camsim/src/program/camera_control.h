// What the serving camsim does with the cameras: plugs them with their flash in the flash directory,
// carries out the commands of the control socket, and the lines it prints about them.
#pragma once

#include <string>

#include "camsim/model.h"
#include "camsim/simulator.h"
#include "control_protocol.h"

namespace camsim {

// Plugs a camera of the model with its flash in <flashDirectory>/<flashFileName(model)>; nullptr with
// the reason in `error` when it cannot be served.
SimulatedCamera* plugCamera(Simulator& simulator, const Model& model, const std::string& flashDirectory,
                            std::string& error);

// "cam-0001 Colour camera LC-130 model 0x000a serial 1021": how camsim announces a camera it serves.
std::string announcement(const SimulatedCamera& camera);

// "cam-0001<TAB>Colour camera LC-130<TAB>0x000a<TAB>1021<TAB>plugged", one line of camsim list.
std::string listing(const SimulatedCamera& camera);

struct ControlOutcome {
    ControlReply reply;
    std::string log;  // a line for the serving camsim's own output; empty when there is none
};

// Carries out one request of the control socket. Plug parses the model text it was sent (the serving
// camsim never opens a path a client names) and answers the new camera's name; unplug answers nothing;
// list answers one listing line per camera, in plug order.
ControlOutcome carryOut(const ControlRequest& request, Simulator& simulator,
                        const std::string& flashDirectory);

}  // namespace camsim
