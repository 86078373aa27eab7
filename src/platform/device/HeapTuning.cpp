/*
 * On glibc, sets the fast-bin size limit to zero; elsewhere does nothing.
 */
#include "platform/device/HeapTuning.h"

#include <malloc.h>

namespace orvane {

void TuneHeapForSceneChurn() {
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace orvane
