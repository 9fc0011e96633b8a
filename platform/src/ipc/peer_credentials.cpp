/*
 * Accepts the peer of a Unix socket only when it runs as this process's effective user.
 */
#include "platform/ipc/peer_credentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

bool peerAccepted(uid_t peerUid, uid_t ownUid) {
    return peerUid == ownUid;
}

bool peerIsSameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    // A failed or short credential read refuses the peer.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof(peer) &&
           peerAccepted(peer.uid, ::geteuid());
}

}  // namespace platform
