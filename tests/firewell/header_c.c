/* Compiled as C by the test suite (also for a 32-bit target): the public header is plain C, and the
 * camera list is a count and 62 packed descriptors. */
#include <stddef.h>

#include "firewell/firewell.h"

_Static_assert(sizeof(FirewellDeviceList) == 4 + 62 * 255, "camera list is a count and 62 descriptors");
_Static_assert(offsetof(FirewellDeviceList, Devices) == 4, "descriptors follow the count");

int main(void) {
    return 0;
}
