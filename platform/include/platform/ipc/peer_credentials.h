// Who may talk to our message windows: only processes of the same user. Every cross-process connection
// is checked on both ends with the kernel's credentials of the peer (SO_PEERCRED).
#pragma once

#include <sys/types.h>

namespace platform {

// The rule itself: a peer is accepted only when it runs under our own user id.
bool peerAccepted(uid_t peerUid, uid_t ownUid);

// Applies the rule to the peer of the connected Unix socket `fd`; false when its credentials cannot be had.
bool peerIsSameUser(int fd);

}  // namespace platform
