#include "dsplib/math/MathState.h"

namespace qsd {

MathState& TheMathState() {
    static MathState state;
    return state;
}

} // namespace qsd
