#pragma once

#include <fftw3.h>

#include <complex>
#include <cstddef>
#include <list>
#include <memory>

namespace qsd {

// Single-precision real-to-complex FFTW plans with their buffers, made once per transform length. Only the
// most recently used few are kept: the program asks for one length (1024), and a caller cycling through many
// lengths must not hold a plan and its buffers for every length up to 2^24. Each thread has its own cache
// (MathState), and FFTW's planner is made thread-safe before the first plan.
class FftPlanCache {
public:
    // One plan: `input` holds `length` reals, `output` length / 2 + 1 complex bins.
    class Plan {
    public:
        explicit Plan(int length);
        ~Plan();
        Plan(const Plan&) = delete;
        Plan& operator=(const Plan&) = delete;

        bool Valid() const { return m_plan != nullptr; }
        int Length() const { return m_length; }
        float* Input() { return m_input.get(); }
        const std::complex<float>* Output() const;
        void Execute();

    private:
        struct FftwFree {
            void operator()(void* p) const { fftwf_free(p); }
        };
        int m_length;
        std::unique_ptr<float, FftwFree> m_input;
        std::unique_ptr<fftwf_complex, FftwFree> m_output;
        fftwf_plan m_plan = nullptr;
    };

    // Plans kept at most; asking for another length drops the least recently used one.
    static constexpr size_t kMaxPlans = 4;

    // The plan for `length` (at least 1), or null when FFTW could not make one. The plan stays valid until
    // kMaxPlans other lengths have been asked for.
    Plan* Get(int length);

    // How many plans are kept.
    size_t Size() const { return m_plans.size(); }

private:
    std::list<std::unique_ptr<Plan>> m_plans; // most recently used first
};

} // namespace qsd
