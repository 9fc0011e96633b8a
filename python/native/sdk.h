// The camera API loaded at run time: liboptiport.so opened with dlopen and its calls looked up by name,
// typed after the public header, so that the package builds with the header alone and finds the library
// where the user says.
#pragma once

#include <optiport/optiport.h>

#include <string>

namespace optiport_python {

#define OPTIPORT_PYTHON_CALLS(X) \
    X(GetCameraList)             \
    X(GetCameraID)               \
    X(GetCameraParams)           \
    X(InitCamera)                \
    X(GetCameraFeature)          \
    X(SetCameraFeature)          \
    X(GetAutoFeature)            \
    X(SetAutoFeature)            \
    X(GetOnOffFeature)           \
    X(SetOnOffFeature)           \
    X(SetFormat)                 \
    X(SetScanArea)               \
    X(LockFrames)                \
    X(VideoOnCallbackStart)      \
    X(StopVideoStream)           \
    X(RegisterPNPFunction)

struct Sdk {
#define OPTIPORT_PYTHON_POINTER(name) decltype(&::name) name = nullptr;
    OPTIPORT_PYTHON_CALLS(OPTIPORT_PYTHON_POINTER)
#undef OPTIPORT_PYTHON_POINTER
};

// Opens the library at `path` (a file name alone goes through the dynamic loader's search) and looks up
// every call. The library stays loaded for the life of the process: its threads and its helper process
// are not meant to outlive an unload. Throws std::runtime_error naming the path and what failed.
const Sdk& loadSdk(const std::string& path);

}  // namespace optiport_python
