// The subcommands of optiport-tool, each run against the camera API.
#pragma once

#include "arguments.h"

namespace cameratool {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;        // the camera work failed; one line on standard error says why
inline constexpr int kExitUsage = 2;          // the command line is wrong
inline constexpr int kExitInterrupted = 130;  // Ctrl+C before a snapshot had all its frames

// Runs the command; its exit status.
int runCommand(const Command& command);

}  // namespace cameratool
