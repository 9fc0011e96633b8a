// An application that links liboptiport.so like any other: at start it prints the camera list, one
// line "cameras N" and then one line per camera name, and ends.
#include <cstdio>
#include <memory>

#include "optiport/optiport.h"

int main() {
    auto list = std::make_unique<CameraList>();
    GetCameraList(list.get());
    std::printf("cameras %u\n", list->uCount);
    for (uint32_t i = 0; i < list->uCount; ++i) {
        std::printf("%s\n", list->Cameras[i].szName);
    }
    return 0;
}
