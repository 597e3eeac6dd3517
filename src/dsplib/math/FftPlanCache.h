#pragma once

#include <fftw3.h>

#include <complex>
#include <map>
#include <memory>

namespace qsd {

// Single-precision real-to-complex FFTW plans with their buffers, made once per transform length and kept for
// the life of the library. Planning is not thread-safe in FFTW; the library is called from one thread only.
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

    // The plan for `length` (at least 1), or null when FFTW could not make one.
    Plan* Get(int length);

private:
    std::map<int, std::unique_ptr<Plan>> m_plans;
};

} // namespace qsd
