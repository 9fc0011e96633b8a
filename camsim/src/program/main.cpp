// camsim: serves simulated cameras on device sockets until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <pthread.h>

#include "camsim/model.h"
#include "camsim/simulator.h"
#include "command_line.h"
#include "platform/runtime_dir.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void complain(const std::string& text) {
    std::fprintf(stderr, "camsim: %s\n", text.c_str());
}

std::string baseName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

    // A reader of the camera lines that goes away must not end the cameras' service.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<camsim::Model> models;
    for (const std::string& file : line.modelFiles) {
        camsim::ModelResult loaded = camsim::loadModelFile(file);
        if (!loaded.model) {
            complain(loaded.error);
            return kExitFailure;
        }
        models.push_back(std::move(*loaded.model));
    }

    std::string directory;
    if (line.deviceDirectory) {
        directory = *line.deviceDirectory;
    } else {
        std::string error;
        auto standard = platform::deviceDirectory(&error);
        if (!standard) {
            complain(error);
            return kExitFailure;
        }
        directory = *standard;
    }

    // The stop signals are taken by sigwait below; blocked before any thread starts, so that every
    // serving thread inherits the mask and none of them is interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    camsim::Simulator simulator(directory);
    for (const camsim::Model& model : models) {
        std::string error;
        camsim::SimulatedCamera* camera = simulator.tryPlug(model, error);
        if (camera == nullptr) {
            complain(error);
            return kExitFailure;  // the simulator unplugs the cameras already served
        }
        std::printf("%s %s model 0x%04x serial %u\n", baseName(camera->socketPath()).c_str(),
                    model.name.c_str(), static_cast<unsigned>(model.modelCode), model.serial);
    }
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
