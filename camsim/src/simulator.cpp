/*
 * Serves simulated cameras from one device directory. Every CameraServer ever plugged is kept in
 * plug order under one mutex, and servers are erased only by the destructor, so a SimulatedCamera
 * pointer stays valid for the simulator's life. Each camera is named cam-NNNN from a counter that
 * only grows, so no name is used twice. Every plug, fresh or again, goes through plugNext, which
 * checks in turn the directory, the number supply, the plug limit and flash-file clashes. The
 * aborting plug and replug forms wrap the try forms and print the reason before aborting.
 */
#include "camsim/simulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "camera_server.h"
#include "camsim/flash_content.h"
#include "platform/runtime_dir.h"

namespace camsim {

namespace {

// Four digits keep the names in plug order when sorted by their bytes, as the library lists them.
constexpr int kLastCameraNumber = 9999;

// For example, 7 gives "cam-0007"; 32 bytes hold any int formatted this way.
std::string socketName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), "cam-%04d", number);
    return name;
}

}  // namespace

// Model code as at least four hex digits, then the serial in decimal. For example, code 0x12 and
// serial 5 give "0012-5.flash".
std::string flashFileName(const Model& model) {
    char name[48];
    std::snprintf(name, sizeof(name), "%04x-%u.flash", static_cast<unsigned>(model.modelCode), model.serial);
    return name;
}

struct Simulator::Impl {
    std::string directory;
    // Set when the constructor cannot make the directory private; every plug then fails with this
    // text.
    std::optional<std::string> directoryRefusal;
    mutable std::mutex mutex;                            // guards cameras, plugCount and fastStreaming
    std::vector<std::unique_ptr<CameraServer>> cameras;  // every camera plugged, in plug order
    // Successful plugs so far; the next camera is numbered plugCount + 1.
    int plugCount = 0;
    bool fastStreaming = false;  // what cameras plugged from now on are set to

    // Serves a camera under the next name. Called with the mutex held.
    CameraServer* plugNext(const Model& model, const FlashImage& flash, const std::string& flashFile,
                           std::string& error);
    // The server behind a camera of this simulator; nullptr for any other. Called with the mutex held.
    CameraServer* serverOf(const SimulatedCamera& camera) const;
};

CameraServer* Simulator::Impl::plugNext(const Model& model, const FlashImage& flash,
                                        const std::string& flashFile, std::string& error) {
    if (directoryRefusal) {
        error = *directoryRefusal;
        return nullptr;
    }
    // After 9999 successful plugs no name is left, even if all of them have since been unplugged.
    if (plugCount == kLastCameraNumber) {
        error = "no camera numbers left: " + socketName(kLastCameraNumber) + " was the last";
        return nullptr;
    }
    // Unplugged servers stay in the list but do not count toward kMaxPluggedCameras.
    auto plugged =
        std::count_if(cameras.begin(), cameras.end(), [](const auto& camera) { return camera->isPlugged(); });
    if (static_cast<std::size_t>(plugged) >= kMaxPluggedCameras) {
        error = "no more than " + std::to_string(kMaxPluggedCameras) +
                " cameras can be plugged at once; unplug one first";
        return nullptr;
    }
    for (const auto& camera : cameras) {
        // An empty flashFile means no file and never clashes. Only a camera still plugged holds
        // its file, so a file freed by an unplug can be taken again.
        if (!flashFile.empty() && camera->isPlugged() && camera->flashFile() == flashFile) {
            error = flashFile + " is already the flash of " + camera->socketPath();
            return nullptr;
        }
    }
    // The number is consumed only after the plug succeeds, so a failed plug leaves no gap in the
    // names.
    auto camera = CameraServer::plug(model, flash, directory, socketName(plugCount + 1), flashFile, error);
    if (!camera) {
        return nullptr;
    }
    ++plugCount;
    // Only the fast-streaming setting at plug time applies; later calls to
    // setStreamAsFastAsPossible do not reach cameras already plugged.
    camera->setStreamAsFastAsPossible(fastStreaming);
    return cameras.emplace_back(std::move(camera)).get();
}

// Matches by address only, so a camera of another simulator gives nullptr.
CameraServer* Simulator::Impl::serverOf(const SimulatedCamera& camera) const {
    auto at = std::find_if(cameras.begin(), cameras.end(),
                           [&](const auto& server) { return server.get() == &camera; });
    return at == cameras.end() ? nullptr : at->get();
}

Simulator::Simulator(std::string deviceDirectory) : impl_(std::make_unique<Impl>()) {
    impl_->directory = std::move(deviceDirectory);
    // A refusal is stored rather than thrown, so construction always succeeds and the refusal
    // surfaces on the first plug.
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
    std::lock_guard lock(impl_->mutex);
    // A fresh plug starts from the model's initial flash image; tryReplug passes the old server's
    // current image instead.
    return impl_->plugNext(model, initialFlashImage(model), flashFile, error);
}

bool Simulator::unplug(SimulatedCamera& camera) {
    std::lock_guard lock(impl_->mutex);
    CameraServer* server = impl_->serverOf(camera);
    return server != nullptr && server->unplug();
}

// The camera must belong to this simulator and be unplugged already. It comes back as a new camera
// under the next name, while the old server stays in the list. For example, after three plugs,
// replugging cam-0002 gives cam-0004.
SimulatedCamera* Simulator::tryReplug(SimulatedCamera& camera, std::string& error) {
    std::lock_guard lock(impl_->mutex);
    CameraServer* server = impl_->serverOf(camera);
    if (server == nullptr) {
        error = camera.name() + " is not a camera of this simulator";
        return nullptr;
    }
    if (server->isPlugged()) {
        error = camera.name() + " is still plugged";
        return nullptr;
    }
    server->unplug();  // ends its threads, if it was pulled out mid-request
    return impl_->plugNext(server->model(), server->flashImage(), server->flashFile(), error);
}

SimulatedCamera& Simulator::replug(SimulatedCamera& camera) {
    std::string error;
    SimulatedCamera* again = tryReplug(camera, error);
    if (again == nullptr) {
        std::fprintf(stderr, "camsim: cannot plug %s in again: %s\n", camera.name().c_str(), error.c_str());
        std::abort();
    }
    return *again;
}

void Simulator::setStreamAsFastAsPossible(bool fast) {
    std::lock_guard lock(impl_->mutex);
    impl_->fastStreaming = fast;
}

// Searches unplugged cameras too; names are never reused, so at most one matches.
SimulatedCamera* Simulator::find(const std::string& name) const {
    std::lock_guard lock(impl_->mutex);
    auto at = std::find_if(impl_->cameras.begin(), impl_->cameras.end(),
                           [&](const auto& server) { return server->name() == name; });
    return at == impl_->cameras.end() ? nullptr : at->get();
}

const std::string& Simulator::deviceDirectory() const {
    return impl_->directory;
}

// Filters a snapshot taken under the lock, so a camera may be unplugged by the time the caller
// looks at it.
std::vector<SimulatedCamera*> Simulator::cameras() const {
    std::vector<SimulatedCamera*> plugged;
    for (SimulatedCamera* camera : allCameras()) {
        if (camera->isPlugged()) {
            plugged.push_back(camera);
        }
    }
    return plugged;
}

std::vector<SimulatedCamera*> Simulator::allCameras() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<SimulatedCamera*> list;
    for (const auto& camera : impl_->cameras) {
        list.push_back(camera.get());
    }
    return list;
}

}  // namespace camsim
