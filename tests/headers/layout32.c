/* Compiled for a 32-bit target by the test suite: the static assertions in the public headers check the
 * byte offsets of the records on the target they were first laid out for. */
#include "linkwell/linkwell.h"
#include "linkwell/records.h"
#include "linkwell/streaming.h"

#if UINTPTR_MAX != 0xFFFFFFFFu
#error "this file checks the 32-bit layout; compile it with -m32"
#endif

int main(void) {
    return 0;
}
