/* GenTL_v1_6.h must stay usable from plain C consumers: no namespace, uint8_t bool8_t,
   and the same packed layouts as in C++. */
#include "GenTL_v1_6.h"

#include <stddef.h>

_Static_assert(sizeof(bool8_t) == 1, "bool8_t is one byte");
_Static_assert(sizeof(GC_ERROR) == 4 && sizeof(BUFFER_INFO_CMD) == 4, "32-bit typedefs");
_Static_assert(sizeof(DS_BUFFER_INFO_STACKED) == 28, "DS_BUFFER_INFO_STACKED is 28 bytes packed");
_Static_assert(offsetof(DS_BUFFER_INFO_STACKED, iResult) == 24, "DS_BUFFER_INFO_STACKED::iResult");
_Static_assert(sizeof(DS_BUFFER_PART_INFO_STACKED) == 32, "DS_BUFFER_PART_INFO_STACKED is 32 bytes");
_Static_assert(offsetof(DS_BUFFER_PART_INFO_STACKED, pBuffer) == 16, "DS_BUFFER_PART_INFO_STACKED::pBuffer");
_Static_assert(GC_ERR_AMBIGUOUS == -1023 && BUFFER_INFO_IS_COMPOSITE == 31, "enumerators at global scope");

/* The pointer types are what a C consumer uses with dlsym. */
static PDSGetBufferInfoStacked const unused_pointer = NULL;
int gentl_header_c_check(void)
{
    return unused_pointer == NULL;
}
