// linkwell-run "<library path>,<export>": loads the library (its load-time constructor runs), calls the
// export as `int32_t export(void)` on the main thread, and exits with 0 when it returns (the library's
// unload-time destructor runs at exit). The export's name is in LINKWELL_RUN_EXPORT while the library
// loads, so that its constructor knows what the process is for. Errors go to standard error with a non-zero
// exit code: 2 for a bad argument, 3 when the library cannot be loaded, 4 when it has no such export.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

#include "run_target.h"

int main(int argc, char** argv) {
    auto target = argc == 2 ? runner::parseRunTarget(argv[1]) : std::nullopt;
    if (!target) {
        std::fprintf(stderr, "usage: linkwell-run \"<library path>,<export>\"\n");
        return 2;
    }
    ::setenv("LINKWELL_RUN_EXPORT", target->exportName.c_str(), 1);
    void* library = ::dlopen(target->library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "linkwell-run: cannot load %s: %s\n", target->library.c_str(), ::dlerror());
        return 3;
    }
    void* symbol = ::dlsym(library, target->exportName.c_str());
    if (symbol == nullptr) {
        std::fprintf(stderr, "linkwell-run: %s has no export %s\n", target->library.c_str(),
                     target->exportName.c_str());
        return 4;
    }
    // Exports run this way answer an int32_t, which the runner does not need.
    using Export = std::int32_t (*)();
    reinterpret_cast<Export>(symbol)();
    return 0;
}
