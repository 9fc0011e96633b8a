/* The public header as a C application includes it: alone, twice. */
#include "optiport/optiport.h"

_Static_assert(sizeof(CameraList) == 4 + 124 * 255, "the camera list is packed");
_Static_assert(offsetof(CameraDataRecord, uFeatureInquiry) == 1948, "inquiry words at 1948");
