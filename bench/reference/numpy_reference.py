#!/usr/bin/env python3
"""Times the numpy and scipy calls the long-record benchmarks are compared with, on this machine.

    numpy_reference.py WORK LENGTH REPETITIONS
    numpy_reference.py framestats LENGTH REPETITIONS CODES ZERO_CODE VOLTS_PER_CODE

WORK is one of
  rfft         numpy.fft.rfft of the record's 16-bit codes (numpy converts them to doubles itself)
  sosfiltfilt  scipy.signal.sosfiltfilt of the record in volts (doubles), 4th-order Butterworth band-pass
               from 0.5 % to 30 % of the Nyquist frequency in second-order sections
  stats        numpy's five basic statistics of the record in volts: min, max, mean, std and RMS
  framestats   the same five statistics of every row of a table of records, vectorised along the rows: the
               file CODES holds the rows' 16-bit codes (little-endian), LENGTH to a row, and the table in
               volts is (code - ZERO_CODE) x VOLTS_PER_CODE, made before the timing
The record is the benchmarks' own: a sine of 1000 samples per period at 1 V, in codes of 0.1 mV.

Prints the seconds each repetition took, one per line, after one untimed call. Exits with 3 when numpy (or,
for sosfiltfilt, scipy) is missing, with 2 on bad arguments.
"""
import sys
import time

try:
    import numpy as np
except ImportError:
    print("numpy_reference.py: numpy is not installed", file=sys.stderr)
    sys.exit(3)


def record(length):
    phase = (np.arange(length) % 1000) / 1000.0
    return np.round(10000.0 * np.sin(2.0 * np.pi * phase)).astype(np.int16)


def main(argv):
    rows = len(argv) == 7 and argv[1] == "framestats"
    if not rows and (len(argv) != 4 or argv[1] not in ("rfft", "sosfiltfilt", "stats")):
        print(__doc__, file=sys.stderr)
        return 2
    work, length, repetitions = argv[1], int(argv[2]), int(argv[3])
    if length < 1 or repetitions < 1:
        print("numpy_reference.py: LENGTH and REPETITIONS must be positive", file=sys.stderr)
        return 2
    if rows:
        table = np.fromfile(argv[4], dtype="<i2").reshape(-1, length)
        volts = (table - int(argv[5])) * float(argv[6])
    else:
        codes = record(length)
        volts = codes * 1e-4
    if work == "framestats":
        def call():
            return (volts.min(axis=1), volts.max(axis=1), volts.mean(axis=1), volts.std(axis=1),
                    np.sqrt(np.mean(np.square(volts), axis=1)))
    elif work == "rfft":
        def call():
            return np.fft.rfft(codes)
    elif work == "sosfiltfilt":
        try:
            from scipy import signal
        except ImportError:
            print("numpy_reference.py: scipy is not installed", file=sys.stderr)
            return 3
        sos = signal.butter(4, [0.005, 0.30], btype="bandpass", output="sos")

        def call():
            return signal.sosfiltfilt(sos, volts)
    else:
        def call():
            return (volts.min(), volts.max(), volts.mean(), volts.std(), np.sqrt(np.mean(np.square(volts))))
    call()
    for _ in range(repetitions):
        start = time.perf_counter()
        call()
        print(f"{time.perf_counter() - start:.9f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
