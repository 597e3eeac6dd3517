/* The DSP library: three shared libraries with C linkage.
 *   QSD_Math     instrument set-up, spectrum, filter and the factor/frequency conversions
 *   QSD_Extract  display-point extraction and interpolation
 *   QSD_Measure  automatic parameter measurement
 * Records keep their field order with the platform's natural alignment; pointers take the platform's size.
 * Physical values: v = (code - zero code) * mV per code / 1000 volts; t = index * us per sample.
 * A source record's samples are only read; a result record's samples are written. */
#ifndef SCOPELINE_QSD_DSP_H
#define SCOPELINE_QSD_DSP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QSD_BUILDING_LIBRARY)
#define QSD_API __attribute__((visibility("default")))
#else
#define QSD_API
#endif

/* Unit kinds of DspValue. */
enum {
    QSD_UNIT_S = 1,
    QSD_UNIT_HZ = 2,
    QSD_UNIT_V = 3,
    QSD_UNIT_DB = 4,
    QSD_UNIT_VV = 5,
    QSD_UNIT_V_PER_V = 6,
    QSD_UNIT_VS = 7,
    QSD_UNIT_V_PER_S = 8,
    QSD_UNIT_DEGREE = 9,
    QSD_UNIT_PERCENT = 10
};

/* Prefix indices of DspValue: 0 p, 1 n, 2 u, 3 m, 4 none, 5 k, 6 M, 7 G. */
enum { QSD_PREFIX_NONE = 4 };

/* GetParaValue's answer when the record cannot give the parameter. */
#define QSD_INVALID_VALUE 2147483647

/* Spectrum windows. */
enum { QSD_WINDOW_HAMMING = 0, QSD_WINDOW_BLACKMAN = 1, QSD_WINDOW_RECTANGLE = 2, QSD_WINDOW_HANNING = 3 };

/* Filter types. */
enum { QSD_FILTER_LOW = 0, QSD_FILTER_HIGH = 1, QSD_FILTER_BAND = 2 };

typedef struct DspWaveInfo {
    int16_t* samples;         /* sample codes */
    int32_t count;            /* number of codes */
    double mVPerCode;         /* millivolts per code */
    double usPerSample;       /* microseconds per sample */
    uint16_t samplesPerPoint; /* samples per display point */
    int16_t zeroCode;         /* code of 0 V */
    int16_t constant255;      /* always 255 */
} DspWaveInfo;

typedef struct DspValue {
    float value;
    uint16_t unitKind; /* QSD_UNIT_* */
    int16_t prefix;    /* 0 p .. 7 G */
} DspValue;

typedef struct MeasureInput {
    const int16_t* raw; /* raw sample codes */
    int32_t rawCount;
    const int16_t* disp; /* display points */
    int32_t dispCount;
} MeasureInput;

typedef struct MeasureScale {
    float usPerPoint;  /* microseconds per display point */
    float usPerSample; /* microseconds per raw sample */
    float mVPerCode;   /* millivolts per code */
    int32_t zeroCode;  /* code of 0 V */
    int16_t constant255;
} MeasureScale;

/* ExtractSegment.reserved of a Data_X_Process destination: one sample per display point (0), or min/max
 * pairs per two display points (1) when the record has more samples than points. */
enum { QSD_EXTRACT_SAMPLES = 0, QSD_EXTRACT_ENVELOPE = 1 };

typedef struct ExtractSegment {
    int16_t* points;
    int32_t count;
    int32_t constant300;      /* always 300; not interpreted */
    int32_t reserved;         /* QSD_EXTRACT_* */
    uint64_t nsPerDiv;        /* nanoseconds per division */
    uint16_t samplesPerPoint; /* source only */
} ExtractSegment;

/* QSD_Math */
/* Keeps the loaded file's instrument class (1, 2, else 0) and time base. */
QSD_API void fnQSD_SetDsoCoeff(int32_t instrumentClass, uint64_t psPerDiv);
/* Spectrum of the source's first n samples (zero-padded when fewer) with a periodic window over the samples
 * present. Writes exactly n / 2 codes to result->samples (result->count is not consulted): code / 10
 * (truncated) minus result->zeroCode, times result->mVPerCode, is the bin's amplitude in volts RMS, clamped
 * to +-3276 shown codes. Returns the Nyquist frequency 1 / (2 sample period), which the codes span; 0 Hz
 * (and nothing written) when the record has no samples, no positive sample period or volts per code, the
 * window is unknown or n < 2, or the frequency is beyond a float of GHz. */
QSD_API DspValue fnQSD_FFT(const DspWaveInfo* source, DspWaveInfo* result, int32_t n, int32_t window,
                           int32_t reserved);
/* Cut-off factors for the following fnQSD_Filter calls (both 0 to 100, 100 the Nyquist frequency); until
 * the first call they are 100 and 0, which pass every record unchanged. */
QSD_API void fnQSD_AdjFilterCoeff(float highFactor, float lowFactor);
/* Zero-phase 4th-order Butterworth filter, -3 dB at the cut-off: low-pass at the high factor, high-pass at
 * the low factor, band-pass both. Writes min(source count, result count) codes, clamped to int16. */
QSD_API void fnQSD_Filter(const DspWaveInfo* source, DspWaveInfo* result, int32_t type);
/* Hertz to factor and back (only usPerSample is read): factor 100 is 1 / (2 sample period). */
QSD_API float fnQSD_Frq2Factor(const DspWaveInfo* info, float hertz);
QSD_API DspValue fnQSD_Factor2Frq(const DspWaveInfo* info, float factor);

/* QSD_Extract */
/* Spreads the source record evenly over the destination's points: with at least as many samples as points,
 * each point takes the sample at its position (or min/max pairs, see QSD_EXTRACT_ENVELOPE); with fewer, each
 * sample is held and InterpolateWave on the same destination then replaces the steps by sin(x)/x
 * interpolation. Null points or counts below 1 do nothing. InterpolateWave refines the calling thread's last
 * Data_X_Process: the pending record is kept per thread, so threads may extract side by side. */
QSD_API void Data_X_Process(ExtractSegment source, ExtractSegment destination);
QSD_API void InterpolateWave(ExtractSegment destination, int32_t reserved);

/* QSD_Measure: GetParaValue reads the parameters of the calling thread's last fnMeasure_Init (the table is
 * kept per thread), so threads may measure side by side. QSD_Math keeps its filter and DSO coefficients
 * per thread too: fnQSD_Filter uses the calling thread's last fnQSD_AdjFilterCoeff. */
QSD_API void fnMeasure_Init(const MeasureInput* input, const MeasureScale* scale, const MeasureInput* input2,
                            const MeasureScale* scale2);
QSD_API int32_t GetParaValue(int32_t code, DspValue* value);

#ifdef __cplusplus
}
#endif

#endif
