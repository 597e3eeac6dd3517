#include "dsplib/extract/ExtractState.h"

namespace qsd {

ExtractState& TheExtractState() {
    static ExtractState state;
    return state;
}

} // namespace qsd
