// linkwell-list: lists the attached USB cameras through Linkwell's exports and prints, for each, its
// name and the identification it reports: model code and serial number.
#include <cstdio>

#include "linkwell/linkwell.h"

int main() {
    LinkwellDeviceList list{};
    USBGetSuppDeviceList(&list);
    std::printf("%u camera(s) listed\n", list.uCount);
    int failures = 0;
    for (uint32_t i = 0; i < list.uCount; ++i) {
        const CameraDescriptor& camera = list.Devices[i];
        uint8_t block[128] = {};
        if (USBGetCameraID(&camera, block) == 0) {
            std::printf("%.252s: identification block unreadable\n", camera.szName);
            ++failures;
            continue;
        }
        unsigned modelCode = static_cast<unsigned>(block[3] << 8 | block[4]);
        unsigned serial = static_cast<unsigned>(block[5] << 16 | block[6] << 8 | block[7]);
        std::printf("%.252s: model code %04x, serial number %08u\n", camera.szName, modelCode, serial);
    }
    return failures == 0 ? 0 : 1;
}
