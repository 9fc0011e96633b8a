// Creating and removing the listening socket of one simulated device.
#pragma once

#include <string>

namespace camsim {

// Listens on a Unix stream socket at `directory`/`name`. The socket is bound and listening before its
// name appears in the directory (it is made in a private staging folder and renamed into place), so a
// client that reacts to the new name can connect at once. A leftover socket of that name that nobody
// serves is replaced; a served one, or any other file of that name, is an error. Returns the listening
// descriptor (close-on-exec), or -1 with the reason in `error`.
int listenOnDeviceSocket(const std::string& directory, const std::string& name, std::string& error);

}  // namespace camsim
