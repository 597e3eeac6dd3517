#include "dsplib/math/FftPlanCache.h"

#include "dsplib/math/FftwPlanner.h"

#include <cstddef>

namespace qsd {

FftPlanCache::Plan::Plan(int length)
    : m_length(length), m_input(fftwf_alloc_real(static_cast<size_t>(length))),
      m_output(fftwf_alloc_complex(static_cast<size_t>(length) / 2 + 1)) {
    if (m_input && m_output) {
        MakeFftwPlannerThreadSafe();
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
    for (auto it = m_plans.begin(); it != m_plans.end(); ++it) {
        if ((*it)->Length() == length) {
            m_plans.splice(m_plans.begin(), m_plans, it);
            return m_plans.front().get();
        }
    }
    auto plan = std::make_unique<Plan>(length);
    if (!plan->Valid()) {
        return nullptr;
    }
    m_plans.push_front(std::move(plan));
    if (m_plans.size() > kMaxPlans) {
        m_plans.pop_back();
    }
    return m_plans.front().get();
}

} // namespace qsd
