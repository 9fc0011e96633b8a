#include "camsim/simulator.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "camera_server.h"
#include "platform/runtime_dir.h"

namespace camsim {

namespace {

std::string socketName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), "cam-%04d", number);
    return name;
}

}  // namespace

std::string flashFileName(const Model& model) {
    char name[48];
    std::snprintf(name, sizeof(name), "%04x-%u.flash", static_cast<unsigned>(model.modelCode), model.serial);
    return name;
}

struct Simulator::Impl {
    std::string directory;
    std::optional<std::string> directoryRefusal;
    mutable std::mutex mutex;  // guards cameras and plugCount
    std::vector<std::unique_ptr<CameraServer>> cameras;
    int plugCount = 0;
};

Simulator::Simulator(std::string deviceDirectory) : impl_(std::make_unique<Impl>()) {
    impl_->directory = std::move(deviceDirectory);
    impl_->directoryRefusal = platform::ensurePrivateDirectory(impl_->directory);
}

Simulator::~Simulator() {
    std::lock_guard lock(impl_->mutex);
    while (!impl_->cameras.empty()) {
        impl_->cameras.pop_back();  // unplugged last to first
    }
}

SimulatedCamera& Simulator::plug(const Model& model) {
    return plugWithFlashFile(model, {});
}

SimulatedCamera* Simulator::tryPlug(const Model& model, std::string& error) {
    return tryPlugWithFlashFile(model, {}, error);
}

SimulatedCamera& Simulator::plugWithFlashFile(const Model& model, const std::string& flashFile) {
    std::string error;
    SimulatedCamera* camera = tryPlugWithFlashFile(model, flashFile, error);
    if (camera == nullptr) {
        std::fprintf(stderr, "camsim: cannot plug a %s camera: %s\n", model.name.c_str(), error.c_str());
        std::abort();
    }
    return *camera;
}

SimulatedCamera* Simulator::tryPlugWithFlashFile(const Model& model, const std::string& flashFile,
                                                 std::string& error) {
    if (impl_->directoryRefusal) {
        error = *impl_->directoryRefusal;
        return nullptr;
    }
    std::lock_guard lock(impl_->mutex);
    for (const auto& plugged : impl_->cameras) {
        if (!flashFile.empty() && plugged->flashFile() == flashFile) {
            error = flashFile + " is already the flash of " + plugged->socketPath();
            return nullptr;
        }
    }
    auto camera =
        CameraServer::plug(model, impl_->directory, socketName(impl_->plugCount + 1), flashFile, error);
    if (!camera) {
        return nullptr;
    }
    ++impl_->plugCount;
    return impl_->cameras.emplace_back(std::move(camera)).get();
}

const std::string& Simulator::deviceDirectory() const {
    return impl_->directory;
}

std::vector<SimulatedCamera*> Simulator::cameras() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<SimulatedCamera*> list;
    for (const auto& camera : impl_->cameras) {
        list.push_back(camera.get());
    }
    return list;
}

}  // namespace camsim
