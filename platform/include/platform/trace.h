// The trace sink: debugging texts of the libraries, discarded unless LINKWELL_TRACE names a sink.
#pragma once

namespace platform {

// LINKWELL_TRACE=stderr writes to standard error; any other non-empty value is a file path that the
// texts are appended to. The variable is read once, at the first trace of the process.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
