// camsim: serves simulated cameras on device sockets until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <optional>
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

// <runtime directory>/flash, where the cameras' flash files live unless --flash-dir says otherwise.
std::optional<std::string> standardFlashDirectory(std::string& error) {
    auto runtime = platform::runtimeDirectory(&error);
    return runtime ? std::optional<std::string>(*runtime + "/flash") : std::nullopt;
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

    std::string error;
    std::optional<std::string> directory =
        line.deviceDirectory ? line.deviceDirectory : platform::deviceDirectory(&error);
    if (!directory) {
        complain(error);
        return kExitFailure;
    }
    std::optional<std::string> flashDirectory =
        line.flashDirectory ? line.flashDirectory : standardFlashDirectory(error);
    if (!flashDirectory) {
        complain(error);
        return kExitFailure;
    }
    if (auto refusal = platform::ensurePrivateDirectory(*flashDirectory)) {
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
    for (const camsim::Model& model : models) {
        camsim::SimulatedCamera* camera = simulator.tryPlugWithFlashFile(
            model, *flashDirectory + "/" + camsim::flashFileName(model), error);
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
