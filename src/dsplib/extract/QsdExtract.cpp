// The C entry points of QSD_Extract. The segment fields 300 (constant300) and the time base (nsPerDiv,
// samplesPerPoint) are not needed: the two counts alone place every display point on the record, which
// stays right also when the record is shorter or longer than one screen. The destination's `reserved`
// field selects the reduction: QSD_EXTRACT_ENVELOPE gives min/max pairs, anything else one sample per point.
#include "dsplib/extract/ExtractState.h"
#include "dsplib/extract/Resample.h"
#include "dsplib/qsd_dsp.h"

namespace {

bool IsUsable(const ExtractSegment& segment) {
    return segment.points != nullptr && segment.count > 0;
}

} // namespace

extern "C" {

// Fills the destination from the source. With fewer samples than points it holds each sample until the
// next and remembers the record, so that InterpolateWave on the same destination can refine it.
void Data_X_Process(ExtractSegment source, ExtractSegment destination) {
    qsd::ExtractState& state = qsd::TheExtractState();
    try {
        state.ClearPending();
        if (!IsUsable(source) || !IsUsable(destination)) {
            return;
        }
        if (source.count >= destination.count) {
            if (destination.reserved == QSD_EXTRACT_ENVELOPE) {
                qsd::DecimateEnvelope(source.points, source.count, destination.points, destination.count);
            } else {
                qsd::DecimateSamples(source.points, source.count, destination.points, destination.count);
            }
            return;
        }
        // The copy comes first: the destination may share its buffer with the source.
        state.pendingSource.assign(source.points, source.points + source.count);
        qsd::DecimateSamples(state.pendingSource.data(), source.count, destination.points, destination.count);
        state.pendingPoints = destination.points;
        state.pendingCount = destination.count;
    } catch (...) {
        // Out of memory for the copy: the held samples stay, without refinement.
        state.ClearPending();
    }
}

// Replaces the held samples of the last Data_X_Process destination by sin(x)/x interpolation. Any other
// destination (or a second call) is left as it is. The int32 argument is unused.
void InterpolateWave(ExtractSegment destination, int32_t /*reserved*/) {
    qsd::ExtractState& state = qsd::TheExtractState();
    if (!IsUsable(destination) || destination.points != state.pendingPoints ||
        destination.count != state.pendingCount || state.pendingSource.empty()) {
        return;
    }
    try {
        qsd::InterpolateSinc(state.pendingSource.data(), static_cast<int32_t>(state.pendingSource.size()),
                             destination.points, destination.count);
    } catch (...) {
        // Out of memory for the kernel table (one set of taps per distinct fraction, up to one per point):
        // the held samples stay.
    }
    state.ClearPending();
}

} // extern "C"
