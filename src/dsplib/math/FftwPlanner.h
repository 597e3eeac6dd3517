#pragma once

#include <fftw3.h>

#include <mutex>

namespace qsd {

// FFTW runs a plan on any thread, but its planner (making and destroying plans) is one process-wide object.
// Every caller that makes or destroys plans calls this first: from then on FFTW serialises its planner
// itself, so threads may plan side by side (in this library and any other part of the process).
inline void MakeFftwPlannerThreadSafe() {
    static std::once_flag once;
    std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

} // namespace qsd
