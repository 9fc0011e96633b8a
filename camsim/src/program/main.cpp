// camsim: serves simulated cameras on device sockets until SIGINT or SIGTERM, taking plug, unplug and
// list commands on its control socket; or, as `camsim plug|unplug|list`, sends one such command to the
// camsim serving in the runtime directory.
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>

#include "camera_control.h"
#include "camsim/model.h"
#include "camsim/simulator.h"
#include "command_line.h"
#include "control_client.h"
#include "control_protocol.h"
#include "control_server.h"
#include "platform/runtime_dir.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void complain(const std::string& text) {
    std::fprintf(stderr, "camsim: %s\n", text.c_str());
}

void announce(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int serve(const camsim::CommandLine& line) {
    std::vector<camsim::Model> models;
    for (const std::string& file : line.modelFiles) {
        camsim::ModelResult loaded = camsim::loadModelFile(file);
        if (!loaded.model) {
            complain(loaded.error);
            return kExitFailure;
        }
        models.push_back(std::move(*loaded.model));
    }

    std::string error;
    std::optional<std::string> runtime = platform::runtimeDirectory(&error);
    if (!runtime) {
        complain(error);
        return kExitFailure;
    }
    std::optional<std::string> directory =
        line.deviceDirectory ? line.deviceDirectory : platform::deviceDirectory(&error);
    if (!directory) {
        complain(error);
        return kExitFailure;
    }
    std::string flashDirectory = line.flashDirectory.value_or(*runtime + "/flash");
    if (auto refusal = platform::ensurePrivateDirectory(flashDirectory)) {
        complain(*refusal);
        return kExitFailure;
    }

    // The stop signals are taken by sigwait below; blocked before any thread starts, so that every
    // serving thread inherits the mask and none of them is interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    camsim::Simulator simulator(*directory);
    simulator.setStreamAsFastAsPossible(line.fastStream);
    // Declared after the simulator, so that it stops answering before the cameras go.
    std::unique_ptr<camsim::ControlServer> control =
        camsim::ControlServer::listen(*runtime, camsim::kControlSocketName, error);
    if (!control) {
        complain(error);
        return kExitFailure;
    }
    for (const camsim::Model& model : models) {
        camsim::SimulatedCamera* camera = camsim::plugCamera(simulator, model, flashDirectory, error);
        if (camera == nullptr) {
            complain(error);
            return kExitFailure;  // the simulator unplugs the cameras already served
        }
        announce(camsim::announcement(*camera));
    }
    bool answering = control->start(
        [&](const camsim::ControlRequest& request) {
            camsim::ControlOutcome outcome = camsim::carryOut(request, simulator, flashDirectory);
            if (!outcome.log.empty()) {
                announce(outcome.log);
            }
            return outcome.reply;
        },
        error);
    if (!answering) {
        complain(error);
        return kExitFailure;
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}

// The request the command line asks the serving camsim for; nullopt when the model file of a plug
// cannot be read (the reason is reported).
std::optional<camsim::ControlRequest> controlRequest(const camsim::CommandLine& line) {
    camsim::ControlRequest request;
    switch (line.action) {
        case camsim::Action::Plug: {
            // The file is read here, under the caller's own rights; the serving camsim gets its text.
            camsim::ModelTextResult read = camsim::readModelFile(line.modelFiles.front());
            if (!read.text) {
                complain(read.error);
                return std::nullopt;
            }
            request.verb = camsim::ControlVerb::Plug;
            request.sourceName = line.modelFiles.front();
            request.modelText = std::move(*read.text);
            break;
        }
        case camsim::Action::Unplug:
            request.verb = camsim::ControlVerb::Unplug;
            request.cameraName = line.cameraName;
            break;
        default:
            request.verb = camsim::ControlVerb::List;
            break;
    }
    return request;
}

int sendControl(const camsim::CommandLine& line) {
    std::optional<camsim::ControlRequest> request = controlRequest(line);
    if (!request) {
        return kExitFailure;
    }
    std::string error;
    std::optional<std::string> runtime = platform::runtimeDirectory(&error);
    if (!runtime) {
        complain(error);
        return kExitFailure;
    }
    camsim::ControlExchange exchange =
        camsim::exchangeControl(*runtime + "/" + camsim::kControlSocketName, *request);
    if (!exchange.reply) {
        complain(exchange.error);
        return kExitFailure;
    }
    if (!exchange.reply->ok) {
        complain(exchange.reply->text);
        return kExitFailure;
    }
    std::fputs(exchange.reply->text.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = camsim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.commandLine) {
        complain(parsed.error);
        std::fputs(camsim::kUsage, stderr);
        return kExitUsage;
    }
    const camsim::CommandLine& line = *parsed.commandLine;
    if (line.help) {
        std::fputs(camsim::kUsage, stdout);
        return 0;
    }

    // A reader of the camera lines, or a control client, that goes away must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    return line.action == camsim::Action::Serve ? serve(line) : sendControl(line);
}
