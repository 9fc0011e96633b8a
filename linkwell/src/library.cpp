// liblinkwell.so: the library's exports come from linkwell_core; this unit holds what happens when a
// process loads or unloads the library.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/export_guard.h"
#include "process_attach.h"

namespace {

constexpr const char* kHelperExport = "DLL_Thread";

// The helper process runs this library's DLL_Thread in the runner, which is found relative to the library:
// in the installed layout in the project's folder beside it (lib/<project>/linkwell-run), in the build
// tree beside the library itself. The library's path is made absolute first, so that a helper started
// later (after the application changed its working directory) still finds both.
std::vector<std::string> helperCommand(const char* loadedPath) {
    char* resolved = ::realpath(loadedPath, nullptr);
    const std::string libraryPath = resolved != nullptr ? resolved : loadedPath;
    std::free(resolved);
    const std::string directory = libraryPath.substr(0, libraryPath.find_last_of('/') + 1);
    std::string runner = directory + LINKWELL_RUNNER_FOLDER "/linkwell-run";
    if (::access(runner.c_str(), X_OK) != 0) {
        runner = directory + "linkwell-run";
    }
    return {runner, libraryPath + "," + kHelperExport};
}

// The runner names the export it loads the library for before it loads it.
linkwell::AttachRole roleOfThisProcess() {
    const char* hosted = std::getenv("LINKWELL_RUN_EXPORT");
    return hosted != nullptr && std::string(hosted) == kHelperExport ? linkwell::AttachRole::Helper
                                                                     : linkwell::AttachRole::Application;
}

__attribute__((constructor)) void processAttach() {
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&processAttach), &self) == 0 || self.dli_fname == nullptr) {
        std::fprintf(stderr, "liblinkwell: cannot locate the library itself\n");
        std::_Exit(127);
    }
    auto token = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(self.dli_fbase) >> 12) | 1u;
    std::string error;
    const bool attached = platform::guarded(false, [&] {
        return linkwell::attachProcess(helperCommand(self.dli_fname), token, &error, roleOfThisProcess());
    });
    if (!attached) {
        // A library that cannot attach must not load: the process cannot start with it.
        std::fprintf(stderr, "liblinkwell: the library cannot be loaded: %s\n", error.c_str());
        std::_Exit(127);
    }
}

__attribute__((destructor)) void processDetach() {
    platform::guarded([] { linkwell::detachProcess(); });
}

}  // namespace
