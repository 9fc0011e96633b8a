#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Opened once: standard error, an appended file, or nothing.
std::FILE* traceSink() {
    static std::FILE* sink = []() -> std::FILE* {
        const char* target = std::getenv("LINKWELL_TRACE");
        if (target == nullptr || *target == '\0') {
            return nullptr;
        }
        if (std::strcmp(target, "stderr") == 0) {
            return stderr;
        }
        return std::fopen(target, "ae");
    }();
    return sink;
}

}  // namespace

void trace(const char* format, ...) {
    std::FILE* sink = traceSink();
    if (sink == nullptr) {
        return;
    }
    // One formatted text per write, so texts of several threads never interleave mid-line.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    static std::mutex writing;
    std::lock_guard lock(writing);
    std::fputs(text, sink);
    std::fflush(sink);
}

}  // namespace platform
