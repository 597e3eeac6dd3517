#include "dsplib/extract/ExtractState.h"

namespace qsd {

ExtractState& TheExtractState() {
    thread_local ExtractState state;
    return state;
}

} // namespace qsd
