#pragma once

namespace orvane {

// Sets the process's allocator up for a scene that makes and frees objects by the thousand: glibc's
// fast bins are switched off. They keep freed small blocks unmerged and sort them all again on a
// later larger request, so freeing a list of thousands of objects and making the next one grew
// faster than the list (a 10,000-patient list cost 40 times a 1,000-patient one). Without them a
// freed block is merged at once and small blocks still come from the per-thread cache. Call once,
// early in main.
void TuneHeapForSceneChurn();

} // namespace orvane
