// The client side of a device socket reading a reply of any bytes: the request goes out, the reply's
// header and bytes come back as the peer sent them. A malformed or broken-off reply fails the request;
// a reply never writes past the room the request gave it.
//
// Input: u16 output capacity, then the bytes the device answers with.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "platform/device_socket.h"
#include "platform/device_wire.h"
#include "socket_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint32_t capacity = input.u16();
    const fuzz::SocketFeed device(input.rest());
    if (device.readerFd() < 0) {
        return 0;
    }
    const std::uint8_t request[8] = {0, 0, 0, 0, 3, 0, 0, 0};
    std::vector<std::uint8_t> output(capacity);
    std::uint32_t returned = 0;
    const bool done = platform::deviceControl(device.readerFd(), platform::kIoctlReadReply, request,
                                              sizeof(request), output.data(), capacity, &returned, 1000);
    if (done && returned > capacity) {
        __builtin_trap();
    }
    return 0;
}
