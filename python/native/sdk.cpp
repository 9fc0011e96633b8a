/*
 * Opens the camera library and fills an Sdk with the address of every call named in
 * OPTIPORT_PYTHON_CALLS, one dlsym per name. The first failure, opening or lookup, throws; a
 * partly filled Sdk is deleted first.
 */
#include "sdk.h"

#include <dlfcn.h>

#include <stdexcept>

namespace optiport_python {

const Sdk& loadSdk(const std::string& path) {
    // RTLD_NOW resolves the library's undefined symbols at once, so a missing dependency fails
    // here rather than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw std::runtime_error("cannot load the camera library " + path + ": " +
                                 (reason != nullptr ? reason : "unknown reason"));
    }
    // Never freed, like the library itself.
    auto* sdk = new Sdk;
#define OPTIPORT_PYTHON_LOOKUP(name)                                                        \
    sdk->name = reinterpret_cast<decltype(sdk->name)>(::dlsym(handle, #name));              \
    if (sdk->name == nullptr) {                                                             \
        delete sdk;                                                                         \
        throw std::runtime_error("the camera library " + path + " does not export " #name); \
    }
    OPTIPORT_PYTHON_CALLS(OPTIPORT_PYTHON_LOOKUP)
#undef OPTIPORT_PYTHON_LOOKUP
    return *sdk;
}

}  // namespace optiport_python
