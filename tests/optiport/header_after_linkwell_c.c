/* The public header as the front's own sources include it, after the USB library's headers: their
 * definitions of the shared records serve, and the header's own checks hold for them. */
#include "linkwell/linkwell.h"
#include "linkwell/records.h"
#include "linkwell/streaming.h"
#include "optiport/optiport.h"

_Static_assert(sizeof(StreamRequest) >= 52, "the requests compile against the USB library's records");
