// linkwell-list: enumerates the attached USB cameras through Linkwell and prints, for each device
// index, the identification the camera reports: its model code and serial number.
#include <cstdio>
#include <cstring>

#include "device_table.h"
#include "linkwell/linkwell.h"

int main() {
    int count = linkwell::enumerateDevices();
    std::printf("%d camera(s) attached\n", count);
    int failures = 0;
    for (int index = 0; index < count; ++index) {
        CameraDescriptor descriptor{};
        std::snprintf(descriptor.szName, sizeof(descriptor.szName), "USB-%d", index);
        uint8_t block[128] = {};
        if (USBGetCameraID(&descriptor, block) == 0) {
            std::printf("device %d: identification block unreadable\n", index);
            ++failures;
            continue;
        }
        unsigned modelCode = static_cast<unsigned>(block[3] << 8 | block[4]);
        unsigned serial = static_cast<unsigned>(block[5] << 16 | block[6] << 8 | block[7]);
        std::printf("device %d: model code %04x, serial number %08u (%s)\n", index, modelCode, serial,
                    linkwell::devicePath(index).c_str());
    }
    return failures == 0 ? 0 : 1;
}
