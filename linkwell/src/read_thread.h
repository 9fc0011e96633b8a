// The read thread of a streaming device: it starts the stream, reads transfers, converts their frames
// into the caller's buffer, announces them, restarts the stream after read failures and ends on a stop
// request.
#pragma once

#include <cstdint>

#include "read_parameters.h"

namespace linkwell {

// Exit codes of the read thread.
enum class ReadExit : int {
    Stopped = 0,  // stop request, or the restart budget used up
    NoDevice = 1,
    NoBufferA = 5,
    NoBufferB = 6,
    FifoResetRefused = 7,
    StreamStartRefused = 8,
    StreamStopRefused = 9,
};

// The thread procedure: runs the stream described by `parameters` and, whatever the exit, marks the
// device stopped and then signals its thread-end event.
ReadExit attachReadThread(ReadParameters& parameters);

// Starts attachReadThread on a thread of its own, stored in parameters.hThread. False when no thread
// can be had.
bool startReadThread(ReadParameters& parameters);

// Asks the device's read thread to end and waits for its end at most kStopWaitMs. A video read that has
// not returned after kStopGraceMs is ended (it may wait for good: a camera waiting for its trigger), so
// that the thread ends and the device is free for the next start. A thread that still has not ended
// (held elsewhere, such as in the caller's callback) is let go (kept in hLetGoThread): it ends on its own.
inline constexpr int kStopWaitMs = 6000;
inline constexpr int kStopGraceMs = 500;
void stopReadThread(ReadParameters& read);

}  // namespace linkwell
