/*
 * Tests the 40-byte settings record and its file, sl_state.bin. ToBytes writes the fields in a
 * fixed order, with integers little-endian. SetFactors and GetFactors store and read a low/high
 * pair for each filter type. LoadState copies a file's bytes over an AnalysisSettings and then
 * repairs values that are out of range. SaveState must replace the file as a whole or leave it as
 * it was, with no temporary file left behind. Load cases write raw bytes with WriteBytes into a
 * fresh TempDir, and cases that could block or need root dropped run through RunInChild, which
 * returns an exit status.
 */
#include "appcore/AnalysisSettings.h"

#include "support/RunInChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The default record, byte by byte: int32 0; floats 95, 5, 95, 5, 95, 5 (0x42BE0000, 0x40A00000);
// 0.0; 101.0 (0x42CA0000); int32 0.
const std::string kDefaultRecord("\x00\x00\x00\x00"
                                 "\x00\x00\xBE\x42\x00\x00\xA0\x40"
                                 "\x00\x00\xBE\x42\x00\x00\xA0\x40"
                                 "\x00\x00\xBE\x42\x00\x00\xA0\x40"
                                 "\x00\x00\x00\x00\x00\x00\xCA\x42"
                                 "\x00\x00\x00\x00",
                                 40);

// A stream that could not be opened yields no characters, so a missing file reads as an empty
// string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// memcpy reinterprets the bit pattern as a float, so a test can name a value such as 0x42BE0001,
// the float one step above 95, which no short decimal literal gives exactly.
float FloatOfBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Field offsets: the filter type index is bytes 0..3, the low-pass low factor bytes 24..27 and the
// FFT window index bytes 36..39. The value 0x01020304 comes out as 04 03 02 01, and -2 as FE FF FF
// FF.
TEST(AnalysisSettingsTest, DefaultRecordLayout) {
    const AnalysisSettings settings;
    const auto bytes = settings.ToBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kDefaultRecord);

    AnalysisSettings changed;
    changed.filterTypeIndex = 0x01020304;
    changed.fftWindowIndex = -2;
    changed.lowPassFactors.low = 1.0f; // 0x3F800000
    const auto b = changed.ToBytes();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 28), std::string("\x00\x00\x80\x3F", 4));
    EXPECT_EQ(std::string(b.begin() + 36, b.end()), std::string("\xFE\xFF\xFF\xFF", 4));
}

// GetFactors clamps the stored pair into minFactor..maxFactor-1, which with the defaults of 0 and
// 101 is 0..100. So 101 reads back as 100 and -1 as 0, and NaN takes the bounds 0 and 100. The
// field checks after the loop show that SetFactors stores its arguments as given and writes only
// the pair of the named type.
TEST(AnalysisSettingsTest, GetFactorsBringsStoredFactorsIntoRange) {
    struct Case {
        const char* what;
        FilterType type;
        float storedLow;
        float storedHigh;
        float low;
        float high;
    };
    const Case cases[] = {
        {"low-pass defaults", FilterType::LowPass, 5, 95, 5, 95},
        {"high-pass stored", FilterType::HighPass, 10, 60, 10, 60},
        {"band-pass stored", FilterType::BandPass, 20, 80, 20, 80},
        {"100 is below the maximum", FilterType::LowPass, 0, 100, 0, 100},
        {"101 becomes maximum - 1", FilterType::LowPass, 5, 101, 5, 100},
        {"negative low becomes the minimum", FilterType::HighPass, -1, 50, 0, 50},
        {"NaN becomes the bounds", FilterType::BandPass, NAN, NAN, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from defaults, so no pair left by an earlier case can change what
        // GetFactors clamps.
        AnalysisSettings settings;
        ASSERT_TRUE(settings.SetFactors(c.type, c.storedLow, c.storedHigh));
        // The outputs are preset to -7 so that an output GetFactors left unwritten would fail the
        // comparison.
        float low = -7, high = -7;
        ASSERT_TRUE(settings.GetFactors(c.type, low, high));
        EXPECT_FLOAT_EQ(low, c.low);
        EXPECT_FLOAT_EQ(high, c.high);
    }
    AnalysisSettings settings;
    settings.SetFactors(FilterType::LowPass, 1, 2);
    EXPECT_EQ(settings.lowPassFactors.low, 1.0f);
    EXPECT_EQ(settings.lowPassFactors.high, 2.0f);
    EXPECT_EQ(settings.highPassFactors.low, 5.0f) << "other types untouched";
    settings.SetFactors(FilterType::BandPass, 3, 4);
    EXPECT_EQ(settings.bandFactors.low, 3.0f);
    EXPECT_EQ(settings.bandFactors.high, 4.0f);

    // The copy is taken before the refused calls, so the equality check shows that neither call
    // wrote a field.
    const AnalysisSettings before = settings;
    // The values 3 and -1 lie outside the three types used above. SetFactors returns false for
    // them without storing, and GetFactors returns false without writing either output, which
    // therefore stays at -7.
    EXPECT_FALSE(settings.SetFactors(static_cast<FilterType>(3), 1, 2));
    EXPECT_FALSE(settings.SetFactors(static_cast<FilterType>(-1), 1, 2));
    EXPECT_EQ(settings, before);
    float low = -7, high = -7;
    EXPECT_FALSE(settings.GetFactors(static_cast<FilterType>(3), low, high));
    EXPECT_EQ(low, -7.0f);
    EXPECT_EQ(high, -7.0f);
}

// LoadState copies at most 40 bytes from the start of the file. A shorter file overwrites only its
// prefix, even half a float, and an empty file changes nothing. After the copy, a filter type
// index of 7 or a window index of 4 goes back to 0, while a window index of 3 stays. A factor
// range with min not below max, or with a NaN bound, goes back to 0..101.
TEST(AnalysisSettingsTest, LoadStateOverwritesOnlyWhatTheFileHolds) {
    struct Case {
        const char* what;
        std::string file;
        void (*check)(const AnalysisSettings&);
    };
    const Case cases[] = {
        {"20 bytes: filter type and the first four floats",
         // type 2; 60 (0x42700000), 30 (0x41F00000), 70 (0x428C0000), 20 (0x41A00000)
         std::string("\x02\x00\x00\x00\x00\x00\x70\x42\x00\x00\xF0\x41\x00\x00\x8C\x42\x00\x00\xA0\x41", 20),
         [](const AnalysisSettings& s) {
             EXPECT_EQ(s.filterTypeIndex, 2);
             EXPECT_EQ(s.bandFactors.high, 60.0f);
             EXPECT_EQ(s.bandFactors.low, 30.0f);
             EXPECT_EQ(s.highPassFactors.high, 70.0f);
             EXPECT_EQ(s.highPassFactors.low, 20.0f);
             EXPECT_EQ(s.lowPassFactors.high, 95.0f);
             EXPECT_EQ(s.lowPassFactors.low, 5.0f);
             EXPECT_EQ(s.minFactor, 0.0f);
             EXPECT_EQ(s.maxFactor, 101.0f);
             EXPECT_EQ(s.fftWindowIndex, 0);
         }},
        {"22 bytes replace half a float", kDefaultRecord.substr(0, 20) + std::string("\x01\x00", 2),
         [](const AnalysisSettings& s) {
             EXPECT_EQ(s.lowPassFactors.high, FloatOfBits(0x42BE0001));
             EXPECT_EQ(s.lowPassFactors.low, 5.0f);
         }},
        {"empty file keeps everything", std::string(),
         [](const AnalysisSettings& s) { EXPECT_EQ(s, AnalysisSettings{}); }},
        {"longer file: only 40 bytes count",
         kDefaultRecord.substr(0, 36) + std::string("\x03\x00\x00\x00\x09\x09\x09\x09", 8),
         [](const AnalysisSettings& s) { EXPECT_EQ(s.fftWindowIndex, 3); }},
        {"list positions outside their lists go back to 0",
         std::string("\x07\x00\x00\x00", 4) + kDefaultRecord.substr(4, 32) +
             std::string("\x04\x00\x00\x00", 4),
         [](const AnalysisSettings& s) {
             EXPECT_EQ(s.filterTypeIndex, 0);
             EXPECT_EQ(s.fftWindowIndex, 0);
         }},
        {"a factor range without room goes back to 0..101",
         // min 50 (0x42480000), max 50
         kDefaultRecord.substr(0, 28) + std::string("\x00\x00\x48\x42\x00\x00\x48\x42", 8) +
             kDefaultRecord.substr(36),
         [](const AnalysisSettings& s) {
             EXPECT_EQ(s.minFactor, 0.0f);
             EXPECT_EQ(s.maxFactor, 101.0f);
         }},
        {"a NaN maximum goes back to 101",
         kDefaultRecord.substr(0, 32) + std::string("\x00\x00\xC0\x7F", 4) + kDefaultRecord.substr(36),
         [](const AnalysisSettings& s) { EXPECT_EQ(s.maxFactor, 101.0f); }},
        {"a narrower valid range is kept",
         // min 10 (0x41200000), max 90 (0x42B40000)
         kDefaultRecord.substr(0, 28) + std::string("\x00\x00\x20\x41\x00\x00\xB4\x42", 8) +
             kDefaultRecord.substr(36),
         [](const AnalysisSettings& s) {
             EXPECT_EQ(s.minFactor, 10.0f);
             EXPECT_EQ(s.maxFactor, 90.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir.File("sl_state.bin"), c.file));
        AnalysisSettings settings;
        // True is expected for every case, including the empty file: the check lambda, not the
        // return value, tells how much was taken.
        EXPECT_TRUE(LoadState(settings, dir.Path()));
        c.check(settings);
    }
}

// All three refusals return false and leave every field as it was: no file in the folder, no
// folder at all, and a directory in place of the file.
TEST(AnalysisSettingsTest, MissingOrUnreadableStateKeepsTheSettings) {
    TempDir dir;
    AnalysisSettings settings;
    settings.fftWindowIndex = 2;
    const AnalysisSettings before = settings;
    EXPECT_FALSE(LoadState(settings, dir.Path())) << "no file";
    EXPECT_EQ(settings, before);
    EXPECT_FALSE(LoadState(settings, dir.File("missing-folder")));
    EXPECT_EQ(settings, before);
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("sl_state.bin")));
    EXPECT_FALSE(LoadState(settings, dir.Path())) << "a folder where the file should be";
    EXPECT_EQ(settings, before);
}

// A named pipe where the state file should be (nobody writes to it) would hold the start-up forever: it
// is passed over at once, as any file that is not a regular one. (In a child that an alarm ends, so that a
// regression fails instead of stopping the suite.)
TEST(AnalysisSettingsTest, ANamedPipeForTheStateFileKeepsTheSettings) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("sl_state.bin").c_str(), 0600), 0);
    const int status = RunInChild([&] {
        ::alarm(60);
        AnalysisSettings settings;
        settings.fftWindowIndex = 2;
        const AnalysisSettings before = settings;
        // The child exits with 0 only if LoadState returned false and the settings still equal the
        // copy taken before the call.
        return !LoadState(settings, dir.Path()) && settings == before ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// An older 64-byte file is replaced, and the result is exactly 40 bytes long, so the save does not
// just write over the start of the old file. The trailing slash on the folder path is accepted.
TEST(AnalysisSettingsTest, SaveStateRoundTrips) {
    TempDir dir;
    AnalysisSettings settings;
    settings.filterTypeIndex = 1;
    settings.SetFactors(FilterType::LowPass, 12.5f, 87.25f);
    settings.SetFactors(FilterType::HighPass, 3.0f, 99.0f);
    settings.SetFactors(FilterType::BandPass, 40.0f, 60.0f);
    settings.fftWindowIndex = 3;
    ASSERT_TRUE(WriteBytes(dir.File("sl_state.bin"), std::string(64, 'x'))) << "an older, longer file";
    ASSERT_TRUE(SaveState(settings, dir.Path() + "/"));
    EXPECT_EQ(ReadFile(dir.File("sl_state.bin")).size(), 40u);
    AnalysisSettings loaded;
    ASSERT_TRUE(LoadState(loaded, dir.Path()));
    // Every field round-trips, including non-integral factors such as 12.5 and 87.25, because the
    // floats are stored bit for bit.
    EXPECT_EQ(loaded, settings);
    // Nothing but the state file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(AnalysisSettingsTest, FailedSaveLeavesNoTruncatedFile) {
    AnalysisSettings settings;
    settings.fftWindowIndex = 1;

    TempDir missing;
    // A folder that does not exist makes SaveState return false.
    EXPECT_FALSE(SaveState(settings, missing.File("no-such-folder")));

    // A folder in the way of the rename: the save fails and leaves no temporary file.
    TempDir blocked;
    ASSERT_TRUE(std::filesystem::create_directory(blocked.File("sl_state.bin")));
    EXPECT_FALSE(SaveState(settings, blocked.Path()));
    // The directory is still in place and is the folder's only entry, so the temporary file
    // written before the failed rename was removed.
    EXPECT_TRUE(std::filesystem::is_directory(blocked.File("sl_state.bin")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(blocked.Path()), {}), 1);
}

// Limits the size of files this process may write, for the lifetime of the object.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the soft limit is lowered, so a write past the limit fails with an
    // error instead of ending the process. Only rlim_cur changes, and the hard limit is kept, so
    // the destructor may raise the soft limit again. Ok() reports whether setrlimit succeeded.
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // The limit is restored before the handler, so the signal's default action never comes back
    // while the lowered limit is still in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return m_ok; }

private:
    // The limits as found are kept here. The member is zero-initialised, so it is defined even if
    // getrlimit fails.
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_ok = false;
};

// With a 20-byte limit the 40-byte record cannot be written completely. SaveState must return
// false, the old file must keep the default record byte for byte, and the partial temporary file
// must be gone.
TEST(AnalysisSettingsTest, WriteFailingHalfwayKeepsThePreviousFile) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("sl_state.bin"), kDefaultRecord));
    AnalysisSettings settings;
    settings.fftWindowIndex = 2;
    bool saved = true;
    {
        FileSizeLimit limit(20); // the write stops after 20 of the 40 bytes
        ASSERT_TRUE(limit.Ok());
        saved = SaveState(settings, dir.Path());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(dir.File("sl_state.bin")), kDefaultRecord);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "temporary file left";
}

// Sets the process's file-creation mask for the lifetime of the object.
class ScopedUmask {
public:
    // umask returns the mask it replaces, and that mask is kept so the destructor can set it back.
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// Only the permission bits are returned, or 0 when stat fails, so a missing file never compares
// equal to 0640.
mode_t PermissionsOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// With mask 027, a file created with mode 0666 ends up as 0640. The saved file must show exactly
// that, so SaveState neither sets its own mode nor clears the mask.
TEST(AnalysisSettingsTest, SavedFileHasTheUsualPermissionsAndTheUmaskStays) {
    const ScopedUmask mask(027);
    TempDir dir;
    ASSERT_TRUE(SaveState(AnalysisSettings{}, dir.Path()));
    EXPECT_EQ(PermissionsOf(dir.File("sl_state.bin")), mode_t{0640});

    // Another thread creating files meanwhile always gets the process's mask: saving never changes it,
    // not even for a moment. The saver starts once the first file here was checked, and this thread checks
    // until the saver is done, so files are checked while the state is being saved.
    std::atomic<bool> checking{false};
    std::atomic<bool> saving{true};
    // The saver spins until this thread has made its first attempt, so at least one creation check
    // runs before any save.
    std::thread saver([&] {
        while (!checking) {
            std::this_thread::yield();
        }
        for (int i = 0; i < 300; ++i) {
            SaveState(AnalysisSettings{}, dir.Path());
        }
        saving = false;
    });
    int checked = 0;
    int wrongModes = 0;
    const std::string other = dir.File("other");
    do {
        // O_EXCL makes a stray "other" fail the open rather than count as a check. The requested
        // 0666 is reduced by whatever mask is in force at that moment, so a mask changed during a
        // save would show up as a mode other than 0640.
        const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            ++checked;
            wrongModes += PermissionsOf(other) != 0640 ? 1 : 0;
            ::unlink(other.c_str());
        }
        checking = true;
    } while (saving);
    saver.join();
    EXPECT_GT(checked, 0) << "no file was checked";
    EXPECT_EQ(wrongModes, 0);
    EXPECT_EQ(PermissionsOf(dir.File("sl_state.bin")), mode_t{0640});
}

TEST(AnalysisSettingsTest, UnwritableFolderKeepsThePreviousFile) {
    // Permissions do not stop the superuser, so the save runs in a child that gives up root for a user who
    // owns the folder. The same save into the folder left writable succeeds: the refusal is the mode's.
    const struct {
        mode_t mode;
        bool saved;
        const char* what;
    } cases[] = {
        {0555, false, "read-only: refused, the previous file kept"},
        {0755, true, "writable: the new record replaces the file"},
    };
    AnalysisSettings settings;
    settings.fftWindowIndex = 1;
    const auto record = settings.ToBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir.File("sl_state.bin"), kDefaultRecord));
        // Only when running as root is the folder given to kNobodyUser and kNobodyGroup, so that
        // after GiveUpRoot its owner bits decide the save.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(dir.Path().c_str(), kNobodyUser, kNobodyGroup), 0);
        }
        ASSERT_EQ(::chmod(dir.Path().c_str(), c.mode), 0);
        // Status 10 is kept apart from 1, so a child that cannot drop root is reported as a setup
        // failure rather than as a wrong SaveState result.
        const int status = RunInChild([&] {
            if (!GiveUpRoot()) {
                return 10;
            }
            return SaveState(settings, dir.Path()) == c.saved ? 0 : 1;
        });
        ::chmod(dir.Path().c_str(), 0755);
        ASSERT_NE(status, 10) << "cannot give up root";
        EXPECT_EQ(status, 0) << "SaveState did not return " << c.saved;
        // The read-only case must leave the default record, and the writable case must hold
        // exactly the bytes ToBytes gave for these settings.
        EXPECT_EQ(ReadFile(dir.File("sl_state.bin")),
                  c.saved ? std::string(record.begin(), record.end()) : kDefaultRecord);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary file stays";
    }
}

} // namespace
