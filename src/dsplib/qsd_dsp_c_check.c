/* Compiled as C only: keeps qsd_dsp.h valid C and checks the records' natural layout. */
#include "dsplib/qsd_dsp.h"

#include <stddef.h>

_Static_assert(sizeof(DspValue) == 8, "DspValue is returned by value in 8 bytes");
_Static_assert(offsetof(DspValue, unitKind) == 4 && offsetof(DspValue, prefix) == 6, "DspValue layout");
_Static_assert(offsetof(DspWaveInfo, count) == sizeof(int16_t*),
               "DspWaveInfo starts with the sample pointer");
_Static_assert(offsetof(MeasureScale, zeroCode) == 12 && offsetof(MeasureScale, constant255) == 16,
               "MeasureScale layout");
_Static_assert(sizeof(MeasureScale) == 20, "MeasureScale size");
