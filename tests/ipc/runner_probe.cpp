// The library the runner tests point linkwell-run at. It appends to the file named by
// RUNNER_PROBE_MARKER what happened to it: "load " at load, "call " when its export runs, "unload" at
// unload, so a test sees the three in order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void note(const char* text) {
    const char* path = std::getenv("RUNNER_PROBE_MARKER");
    if (path == nullptr) {
        return;
    }
    if (std::FILE* marker = std::fopen(path, "a")) {
        std::fputs(text, marker);
        std::fclose(marker);
    }
}

__attribute__((constructor)) void loaded() {
    note("load ");
}

__attribute__((destructor)) void unloaded() {
    note("unload");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t ProbeExport() {
    note("call ");
    return 0;
}
