#include "dsplib/math/FftPlanCache.h"

#include <cstddef>

namespace qsd {

FftPlanCache::Plan::Plan(int length)
    : m_length(length), m_input(fftwf_alloc_real(static_cast<size_t>(length))),
      m_output(fftwf_alloc_complex(static_cast<size_t>(length / 2 + 1))) {
    if (m_input && m_output) {
        // Estimate planning keeps the first call quick and the result independent of timing.
        m_plan = fftwf_plan_dft_r2c_1d(length, m_input.get(), m_output.get(), FFTW_ESTIMATE);
    }
}

FftPlanCache::Plan::~Plan() {
    if (m_plan != nullptr) {
        fftwf_destroy_plan(m_plan);
    }
}

const std::complex<float>* FftPlanCache::Plan::Output() const {
    // fftwf_complex is layout-compatible with std::complex<float> (both are two floats, real first).
    return reinterpret_cast<const std::complex<float>*>(m_output.get());
}

void FftPlanCache::Plan::Execute() {
    fftwf_execute(m_plan);
}

FftPlanCache::Plan* FftPlanCache::Get(int length) {
    if (length < 1) {
        return nullptr;
    }
    auto found = m_plans.find(length);
    if (found == m_plans.end()) {
        auto plan = std::make_unique<Plan>(length);
        if (!plan->Valid()) {
            return nullptr;
        }
        found = m_plans.emplace(length, std::move(plan)).first;
    }
    return found->second.get();
}

} // namespace qsd
