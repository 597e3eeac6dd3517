#include "dsplib/math/MathState.h"

namespace qsd {

MathState& TheMathState() {
    // One per thread: a thread's filter factors stay those it set, whatever other threads set meanwhile,
    // and its FFT plans and windows are its own.
    thread_local MathState state;
    return state;
}

} // namespace qsd
