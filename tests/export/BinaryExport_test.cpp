// HDF5 and NumPy exports, read back with HDF5's C API and a plain .npy parser: the codes are the document's,
// the attributes give the CSV's volts, ranges are slices of the whole, and every failure leaves nothing.
// Channels as in ExportFixture: 25 codes per division at 1 V/div (40000 µV per code), zero code 128, 20 µs
// per sample.

#include "export/CsvExport.h"
#include "export/Export.h"
#include "platform/InterruptCleanup.h"

#include "BinaryReadback.h"
#include "ExportFixture.h"
#include "wavegen/GwfSamples.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <regex>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

using exportfix::FolderNames;
using exportfix::MakeChannel;
using exportfix::MakeDocument;
using exportfix::MakeFrame;
using exportfix::ReadFile;
using readback::Array;
using Codes = std::vector<int16_t>;

// What an export wrote, read the same way whichever format wrote it. NumPy attributes come from
// metadata.json; an HDF5 channel's are its group's.
class Written {
public:
    Written(ExportFormat format, std::string path) : m_format(format), m_path(std::move(path)) {
        if (m_format == ExportFormat::Hdf5) {
            m_h5 = std::make_unique<readback::H5File>(m_path);
        } else if (auto text = ReadFile(m_path + "/metadata.json")) {
            m_json = nlohmann::json::parse(*text, nullptr, false);
        }
    }

    bool Ok() const { return m_h5 ? m_h5->Ok() : m_json.is_object(); }

    std::optional<Array<int16_t>> Codes(const std::string& channel) const {
        return m_h5 ? m_h5->Read<int16_t>(channel + "/codes")
                    : readback::ReadNpy<int16_t>(m_path + "/" + channel + ".npy", "<i2");
    }
    std::optional<Array<int16_t>> Envelope(const std::string& channel) const {
        return m_h5 ? m_h5->Read<int16_t>(channel + "/envelope")
                    : readback::ReadNpy<int16_t>(m_path + "/" + channel + "_envelope.npy", "<i2");
    }
    std::optional<Array<uint32_t>> Lengths(const std::string& channel) const {
        return m_h5 ? m_h5->Read<uint32_t>(channel + "/lengths")
                    : readback::ReadNpy<uint32_t>(m_path + "/" + channel + "_lengths.npy", "<u4");
    }
    std::optional<Array<int32_t>> Frames() const {
        return m_h5 ? m_h5->Read<int32_t>("frames")
                    : readback::ReadNpy<int32_t>(m_path + "/frames.npy", "<i4");
    }
    // The traced points of a screen image's channel: "time_us" or "volts".
    std::optional<Array<double>> Points(const std::string& channel, const std::string& what) const {
        return m_h5 ? m_h5->Read<double>(channel + "/" + what)
                    : readback::ReadNpy<double>(m_path + "/" + channel + "_" + what + ".npy", "<f8");
    }
    // An attribute of a channel, or of the export itself for "".
    std::optional<double> Number(const std::string& channel, const std::string& name) const {
        if (m_h5) {
            return m_h5->Number(channel.empty() ? "/" : channel, name);
        }
        const nlohmann::json& object = Object(channel);
        return object.contains(name) && object[name].is_number()
                   ? std::optional<double>(object[name].get<double>())
                   : std::nullopt;
    }
    // A scale given per frame: an HDF5 dataset, a list in metadata.json (NaN for its nulls).
    std::vector<double> PerFrame(const std::string& channel, const std::string& name) const {
        if (m_h5) {
            const auto values = m_h5->Read<double>(channel + "/" + name);
            return values ? values->values : std::vector<double>{};
        }
        std::vector<double> values;
        const nlohmann::json& object = Object(channel);
        if (object.contains(name) && object[name].is_array()) {
            for (const nlohmann::json& value : object[name]) {
                values.push_back(value.is_number() ? value.get<double>() : std::nan(""));
            }
        }
        return values;
    }
    std::optional<std::string> Text(const std::string& channel, const std::string& name) const {
        if (m_h5) {
            return m_h5->Text(channel.empty() ? "/" : channel, name);
        }
        const nlohmann::json& object = Object(channel);
        return object.contains(name) && object[name].is_string()
                   ? std::optional<std::string>(object[name].get<std::string>())
                   : std::nullopt;
    }

private:
    const nlohmann::json& Object(const std::string& channel) const {
        static const nlohmann::json kNone = nlohmann::json::object();
        if (channel.empty()) {
            return m_json;
        }
        return m_json.contains("channels") && m_json["channels"].contains(channel)
                   ? m_json["channels"][channel]
                   : kNone;
    }

    ExportFormat m_format;
    std::string m_path;
    std::unique_ptr<readback::H5File> m_h5;
    nlohmann::json m_json;
};

const char* Extension(ExportFormat format) {
    return format == ExportFormat::Hdf5 ? ".h5" : "";
}

// Ten samples of CH1 (128 … 137) and six of CH2, in a document that says where it came from.
WDDocument TwoChannels() {
    WDDocument document =
        MakeDocument({MakeFrame(3, {MakeChannel(0, {128, 129, 130, 131, 132, 133, 134, 135, 136, 137}),
                                    MakeChannel(1, {140, 141, 142, 143, 144, 145})})});
    document.info.filePath = "/records/two.sav";
    document.info.deviceModel = "QSD4417RT";
    document.info.fileType = "sav";
    return document;
}

WDChannel WithSetting(WDChannel channel, const std::function<void(WDChannelSetting&)>& change) {
    WDChannelSetting setting = channel.Setting();
    change(setting);
    channel.SetSetting(setting, WDSampleStorage::Copy);
    return channel;
}

class BinaryExportTest : public ::testing::TestWithParam<ExportFormat> {
protected:
    CsvExportRequest Request(const std::string& name, std::set<int32_t> channels) const {
        CsvExportRequest request;
        request.path = dir.File(name + Extension(GetParam()));
        request.channels = std::move(channels);
        request.format = GetParam();
        return request;
    }

    TempDir dir;
    RecordingUserMessages messages;
};

TEST_P(BinaryExportTest, CodesAndAttributes) {
    const WDDocument document = TwoChannels();
    const ExportResult result = ExportFrameFile(document, 0, false, Request("out", {0, 1}), messages);
    ASSERT_TRUE(result.Ok()) << int(result.failure);
    EXPECT_EQ(result.path, dir.File(std::string("out") + Extension(GetParam())));
    EXPECT_EQ(result.rows, 10u);
    const Written written(GetParam(), result.path);
    ASSERT_TRUE(written.Ok());
    EXPECT_EQ(written.Codes("CH_1")->shape, (std::vector<uint64_t>{1, 10}));
    EXPECT_EQ(written.Codes("CH_1")->values, (Codes{128, 129, 130, 131, 132, 133, 134, 135, 136, 137}));
    EXPECT_EQ(written.Codes("CH_2")->shape, (std::vector<uint64_t>{1, 6})) << "each channel keeps its length";
    EXPECT_EQ(written.Codes("CH_2")->values, (Codes{140, 141, 142, 143, 144, 145}));
    EXPECT_EQ(written.Lengths("CH_2")->values, std::vector<uint32_t>{6});
    EXPECT_EQ(written.Frames()->values, std::vector<int32_t>{3});

    EXPECT_EQ(written.Text("", "source_file"), "two.sav");
    EXPECT_EQ(written.Text("", "model"), "QSD4417RT");
    EXPECT_EQ(written.Text("", "file_type"), "sav");
    EXPECT_TRUE(written.Text("", "scopeline_version").has_value());
    EXPECT_TRUE(std::regex_match(written.Text("", "export_time").value_or(""),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_FALSE(written.Number("", "range_start")) << "no range asked";
    struct Attribute {
        const char* name;
        double value;
    };
    for (const Attribute& a : {Attribute{"microvolts_per_code", 40000.0}, Attribute{"volts_per_code", 0.04},
                               Attribute{"zero_code", 128.0}, Attribute{"inverted", 0.0},
                               Attribute{"sample_period", 20e-6}, Attribute{"sample_period_ps", 20e6},
                               Attribute{"volts_per_div", 1.0}, Attribute{"first_sample", 0.0}}) {
        EXPECT_EQ(written.Number("CH_2", a.name), a.value) << a.name;
    }
    EXPECT_EQ(written.Text("CH_2", "unit"), "V");
    EXPECT_EQ(written.Text("CH_2", "probe"), "1X");
    EXPECT_EQ(written.Text("CH_2", "layout"), "samples");
    EXPECT_TRUE(messages.Empty());
}

// A range writes the whole export's samples in it, and says where they start.
TEST_P(BinaryExportTest, ARangeIsASliceOfTheWhole) {
    CsvExportRequest request = Request("range", {0, 1});
    request.range = TimeGate{30e-6, 100e-6};
    const ExportResult result = ExportFrameFile(TwoChannels(), 0, false, request, messages);
    ASSERT_TRUE(result.Ok()) << result.detail;
    const Written written(GetParam(), result.path);
    EXPECT_EQ(written.Codes("CH_1")->values, (Codes{130, 131, 132, 133}));
    EXPECT_EQ(written.Codes("CH_2")->values, (Codes{142, 143, 144, 145}));
    EXPECT_EQ(written.Number("CH_1", "first_sample"), 2.0);
    EXPECT_EQ(written.Number("", "range_start"), 30e-6);
    EXPECT_EQ(written.Number("", "range_end"), 100e-6);

    request = Request("beyond", {0, 1});
    request.range = TimeGate{20e-6, 150e-6}; // within CH1's 200 µs, beyond CH2's 120 µs
    const ExportResult refused = ExportFrameFile(TwoChannels(), 0, false, request, messages);
    EXPECT_EQ(refused.failure, ExportFailure::RangeRefused);
    EXPECT_FALSE(refused.detail.empty());
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{FileNameOf(result.path)});
}

// Every frame: rows padded to the longest record, a frame without the channel left at length 0.
TEST_P(BinaryExportTest, AllFramesPadShorterRecords) {
    const WDDocument document =
        MakeDocument({MakeFrame(5, {MakeChannel(0, {130, 131, 132}), MakeChannel(1, {150, 151})}),
                      MakeFrame(7, {MakeChannel(0, {140, 141, 142, 143, 144})})});
    const ExportResult result = ExportAllFramesFile(document, false, Request("all", {0, 1}), messages);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.rows, 8u) << "per frame, its longest channel";
    const Written written(GetParam(), result.path);
    EXPECT_EQ(written.Frames()->values, (std::vector<int32_t>{5, 7}));
    EXPECT_EQ(written.Codes("CH_1")->shape, (std::vector<uint64_t>{2, 5}));
    EXPECT_EQ(written.Codes("CH_1")->values, (Codes{130, 131, 132, 0, 0, 140, 141, 142, 143, 144}));
    EXPECT_EQ(written.Lengths("CH_1")->values, (std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(written.Codes("CH_2")->values, (Codes{150, 151, 0, 0}));
    EXPECT_EQ(written.Lengths("CH_2")->values, (std::vector<uint32_t>{2, 0}));
}

// Frames that give a channel different scales: its scales become one value per frame instead of attributes.
TEST_P(BinaryExportTest, ScalesThatDifferBetweenFramesAreGivenPerFrame) {
    const WDDocument document =
        MakeDocument({MakeFrame(0, {MakeChannel(0, {130, 131}), MakeChannel(1, {1})}),
                      MakeFrame(1, {MakeChannel(0, {140}, 2000000)}), MakeFrame(2, {MakeChannel(1, {2})})});
    const ExportResult result = ExportAllFramesFile(document, false, Request("scales", {0, 1}), messages);
    ASSERT_TRUE(result.Ok());
    const Written written(GetParam(), result.path);
    EXPECT_FALSE(written.Number("CH_1", "microvolts_per_code")) << "not one value for every frame";
    const std::vector<double> microvolts = written.PerFrame("CH_1", "microvolts_per_code");
    ASSERT_EQ(microvolts.size(), 3u);
    EXPECT_EQ(microvolts[0], 40000.0);
    EXPECT_EQ(microvolts[1], 80000.0);
    EXPECT_TRUE(std::isnan(microvolts[2])) << "frame 2 has no CH1";
    EXPECT_EQ(written.PerFrame("CH_1", "zero_code"), (std::vector<double>{128, 128, 0}));
    EXPECT_EQ(written.Number("CH_2", "microvolts_per_code"), 40000.0) << "CH2 keeps one scale: attributes";
    EXPECT_TRUE(written.PerFrame("CH_2", "microvolts_per_code").empty());
}

// Replay data: the merged rows the CSV writes (halves within 10 codes meet halfway, else the first stays),
// and the file's own halves beside them.
TEST_P(BinaryExportTest, ReplayKeepsTheMergedRowsAndTheEnvelope) {
    const Codes codes = {100, 100, -5, 50, /* second halves */ 109, 111, -6, 80};
    const WDDocument document = MakeDocument({MakeFrame(0, {MakeChannel(0, codes)})});
    const ExportResult result = ExportFrameFile(document, 0, true, Request("replay", {0}), messages);
    ASSERT_TRUE(result.Ok());
    const Written written(GetParam(), result.path);
    EXPECT_EQ(written.Codes("CH_1")->values, (Codes{104, 100, -5, 50}));
    EXPECT_EQ(written.Envelope("CH_1")->shape, (std::vector<uint64_t>{1, 2, 4}));
    EXPECT_EQ(written.Envelope("CH_1")->values, codes);
    EXPECT_EQ(written.Text("CH_1", "layout"), "envelope");
}

// A scale the file does not give is left out, never written as a number; the codes are still exported.
TEST_P(BinaryExportTest, MissingScalesAreLeftOut) {
    const WDChannel unscaled = WithSetting(MakeChannel(0, {1, 2, 3}), [](WDChannelSetting& s) {
        s.voltsPerCode = 0.0;
        s.samplePeriod = std::nan("");
        s.voltsPerDiv = 0;
    });
    const ExportResult result = ExportFrameFile(MakeDocument({MakeFrame(0, {unscaled})}), 0, false,
                                                Request("unscaled", {0}), messages);
    ASSERT_TRUE(result.Ok());
    const Written written(GetParam(), result.path);
    EXPECT_EQ(written.Codes("CH_1")->values, (Codes{1, 2, 3}));
    for (const char* name :
         {"microvolts_per_code", "volts_per_code", "sample_period", "sample_period_ps", "volts_per_div"}) {
        EXPECT_FALSE(written.Number("CH_1", name)) << name;
    }
    EXPECT_EQ(written.Number("CH_1", "zero_code"), 128.0);
}

// An existing file or folder of the name stays; the export takes the first free numbered name.
TEST_P(BinaryExportTest, AnExistingNameIsKept) {
    const std::string taken = dir.File(std::string("out") + Extension(GetParam()));
    ASSERT_TRUE(WriteBytes(taken, "earlier"));
    const ExportResult result = ExportFrameFile(TwoChannels(), 0, false, Request("out", {0}), messages);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.path, dir.File(std::string("out_2") + Extension(GetParam())));
    EXPECT_EQ(ReadFile(taken), "earlier");
    EXPECT_TRUE(Written(GetParam(), result.path).Ok());
}

TEST_P(BinaryExportTest, AMissingFolderLeavesNothing) {
    CsvExportRequest request = Request("gone/out", {0});
    EXPECT_EQ(ExportFrameFile(TwoChannels(), 0, false, request, messages).failure, ExportFailure::File);
    ASSERT_EQ(messages.FileFailures().size(), 1u);
    EXPECT_EQ(messages.FileFailures()[0].path, request.path);
    EXPECT_EQ(messages.FileFailures()[0].reason, std::strerror(ENOENT));
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

// Root ignores permissions, so the export runs in a child that gives them up.
TEST_P(BinaryExportTest, AReadOnlyFolderLeavesNothing) {
    const std::string folder = dir.File("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    CsvExportRequest request = Request("locked/out", {0});
    const int status = RunInChild([&] {
        if (!GiveUpRoot()) {
            return 10;
        }
        RecordingUserMessages childMessages;
        if (ExportFrameFile(TwoChannels(), 0, false, request, childMessages).failure != ExportFailure::File) {
            return 1;
        }
        const auto& failures = childMessages.FileFailures();
        return failures.size() == 1 && failures[0].reason == std::strerror(EACCES) ? 0 : 2;
    });
    ::chmod(folder.c_str(), 0755);
    ASSERT_NE(status, 10) << "cannot give up root";
    EXPECT_EQ(status, 0) << "1: not a file failure, 2: not reported once as refused";
    EXPECT_TRUE(FolderNames(folder).empty());
}

// A disk that fills up mid-export, as a file-size limit (writes beyond it fail with EFBIG). The child ends
// as a program does, so that a file a library still holds open would be closed (and fail) at its exit.
TEST_P(BinaryExportTest, AFullDiskLeavesNothing) {
    CsvExportRequest request = Request("full", {0});
    const int status = RunInChild(
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{256 * 1024, 256 * 1024};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return 10;
            }
            // 2 MB of codes, far beyond the limit.
            const WDDocument document = MakeDocument({MakeFrame(0, {MakeChannel(0, Codes(1000000, 153))})});
            RecordingUserMessages childMessages;
            if (ExportFrameFile(document, 0, false, request, childMessages).failure != ExportFailure::File) {
                return 1;
            }
            const auto& failures = childMessages.FileFailures();
            return failures.size() == 1 && failures[0].path == request.path &&
                           failures[0].reason == std::strerror(EFBIG)
                       ? 0
                       : 2;
        },
        ChildEnd::AsAProgram);
    ASSERT_NE(status, 10) << "cannot set the file-size limit";
    EXPECT_EQ(status, 0) << "1: not a file failure, 2: not reported once with the system's reason";
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

// A disk too small for the export, for real: a 256 KiB tmpfs mounted in the child's own mount namespace
// (skipped where the system does not allow it). Raw codes are refused before anything is written; compressed
// ones (of unknown size, so not reserved) fill the disk as they are written. Either way the reason is the
// system's, nothing is left, and the child ends as a program does without crashing in HDF5's shutdown.
TEST_P(BinaryExportTest, ASmallDiskLeavesNothing) {
    Codes noise(1000000);
    uint32_t state = 12345;
    for (int16_t& code : noise) {
        state = state * 1664525u + 1013904223u; // codes that gzip cannot squeeze into the disk
        code = int16_t(60 + (state >> 16) % 91);
    }
    const WDDocument document = MakeDocument({MakeFrame(0, {MakeChannel(0, noise)})});
    const std::string disk = dir.File("disk");
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    for (const bool compress : {false, true}) {
        if (compress && GetParam() != ExportFormat::Hdf5) {
            continue;
        }
        SCOPED_TRACE(compress ? "compressed" : "raw");
        CsvExportRequest request = Request("disk/out", {0});
        request.compress = compress;
        const int status = RunInChild(
            [&] {
                if (::unshare(CLONE_NEWNS) != 0 ||
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
                    return 10;
                }
                RecordingUserMessages childMessages;
                if (ExportFrameFile(document, 0, false, request, childMessages).failure !=
                    ExportFailure::File) {
                    return 1;
                }
                const auto& failures = childMessages.FileFailures();
                if (failures.size() != 1 || failures[0].reason != std::strerror(ENOSPC)) {
                    return 2;
                }
                return FolderNames(disk).empty() ? 0 : 3;
            },
            ChildEnd::AsAProgram);
        if (status == 10) {
            GTEST_SKIP() << "no private mount of a tmpfs here";
        }
        EXPECT_EQ(status, 0)
            << "1: not a file failure, 2: not reported once as a full disk, 3: something left, "
               "-1: a crash";
    }
}

// A signal that ends the program when everything is written but not yet named: the temporary file or
// folder goes with it.
TEST_P(BinaryExportTest, AnInterruptedExportLeavesNothing) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        CsvExportRequest request = Request("interrupted", {0, 1});
        request.beforeNaming = [signal] { ::raise(signal); };
        const int status = RunInChild([&] {
            for (int each : {SIGINT, SIGTERM, SIGHUP}) {
                std::signal(each, SIG_DFL); // as a program starts, whatever the test runner does
            }
            if (!InstallInterruptCleanup()) {
                return 10;
            }
            RecordingUserMessages childMessages;
            ExportFrameFile(TwoChannels(), 0, false, request, childMessages);
            return 1;
        });
        EXPECT_EQ(status, -1) << "the signal ends the child";
        EXPECT_TRUE(FolderNames(dir.Path()).empty());
    }
}

// The filtered copy a view holds is written from its own codes, named as the CSV heads it.
TEST_P(BinaryExportTest, FilteredChannelsOfTheView) {
    exportfix::Workspace ws;
    Codes codes(700);
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = int16_t(i % 50 < 25 ? 153 : 103);
    }
    wavegen::SavDescription file;
    file.frames.emplace_back();
    file.frames.back().channels.push_back(exportfix::SavChannel(0, codes));
    ASSERT_TRUE(ws.analysis.LoadFile(exportfix::WriteSav(dir, "square.sav", file), false));
    ws.analysis.ApplyFilter(FilterType::LowPass, 10.0f, 1.0f, {}, {});
    ASSERT_EQ(ws.analysis.FilteredChannels().size(), 1u);
    const WDChannel& filtered = ws.analysis.FilteredChannels()[0];
    const ExportResult result = ExportViewFile(ws.analysis.TimeView(), Request("view", {0, 1}), ws.messages);
    ASSERT_TRUE(result.Ok());
    const Written written(GetParam(), result.path);
    EXPECT_EQ(written.Codes("CH_1")->values, codes);
    EXPECT_EQ(written.Codes("Filter_CH_1")->values,
              Codes(filtered.Samples(), filtered.Samples() + filtered.SampleCount()));
    EXPECT_EQ(written.Text("", "source_file"), "square.sav");
}

// Screen images: the tracer's points as the CSV export writes them (its times and values, printed the same
// way); a range is refused, for there are no samples to take it of.
TEST_P(BinaryExportTest, ScreenImagesHoldTheTracedPoints) {
    exportfix::Workspace ws;
    const std::string path =
        exportfix::WriteGwf(dir, "image.wfr", wavegen::SampleGwfImageDescription(2, "QSD4417RT", 0));
    ASSERT_TRUE(ws.analysis.LoadFile(path, false));
    CsvExportRequest csv;
    csv.path = dir.File("image.csv");
    csv.channels = {0, 1};
    csv.exportTime = true;
    const ExportResult text = ExportCsv(ws.analysis.TimeView(), csv, ws.messages);
    ASSERT_TRUE(text.Ok());
    CsvExportRequest request = Request("image", {0, 1});
    request.timeZeroMiddle = csv.timeZeroMiddle;
    const ExportResult result = ExportViewFile(ws.analysis.TimeView(), request, ws.messages);
    ASSERT_TRUE(result.Ok()) << int(result.failure);
    const Written written(GetParam(), result.path);
    EXPECT_EQ(written.Text("CH_1", "layout"), "screen image trace");
    EXPECT_FALSE(written.Codes("CH_1"));
    // The CSV's lines again from the exported points.
    const std::optional<Array<double>> times[2] = {written.Points("CH_1", "time_us"),
                                                   written.Points("CH_2", "time_us")};
    const std::optional<Array<double>> volts[2] = {written.Points("CH_1", "volts"),
                                                   written.Points("CH_2", "volts")};
    const std::optional<Array<uint32_t>> lengths[2] = {written.Lengths("CH_1"), written.Lengths("CH_2")};
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(times[c] && volts[c] && lengths[c]);
    }
    std::string expected = "CH_1_us,CH_1_v,CH_2_us,CH_2_v\r\n";
    const uint32_t rows = std::max(lengths[0]->values[0], lengths[1]->values[0]);
    for (uint32_t row = 0; row < rows; ++row) {
        for (int c = 0; c < 2; ++c) {
            if (row < lengths[c]->values[0]) {
                char cells[80];
                std::snprintf(cells, sizeof cells, "%f,%f", times[c]->values[row], volts[c]->values[row]);
                expected += cells;
            } else {
                expected += ",";
            }
            expected += c == 0 ? "," : "\r\n";
        }
    }
    EXPECT_EQ(ReadFile(text.path), expected);

    request = Request("ranged", {0, 1});
    request.range = TimeGate{0.0, 1e-6};
    EXPECT_EQ(ExportViewFile(ws.analysis.TimeView(), request, ws.messages).failure,
              ExportFailure::RangeOfImage);
}

INSTANTIATE_TEST_SUITE_P(Formats, BinaryExportTest, ::testing::Values(ExportFormat::Hdf5, ExportFormat::Npy),
                         [](const ::testing::TestParamInfo<ExportFormat>& row) {
                             return row.param == ExportFormat::Hdf5 ? "Hdf5" : "Npy";
                         });

// Codes across the whole int16 range at an uneven scale: the README's formula on the HDF5 attributes, and
// the NumPy export's float32 volts, print as the CSV's values (its "%f").
TEST(BinaryVoltsTest, TheReadmeFormulaAndNumpyVoltsGiveTheCsvValues) {
    TempDir dir;
    RecordingUserMessages messages;
    Codes codes;
    for (int32_t code = -32768; code <= 32767; code += 7) {
        codes.push_back(int16_t(code));
    }
    const WDChannel channel = WithSetting(MakeChannel(0, codes), [](WDChannelSetting& s) {
        s.voltsPerCode = 1234.5678;
        s.zeroCode = 65500; // -36 as the traces read it
        s.inverted = true;  // shown inverted; values are not negated
    });
    const WDDocument document = MakeDocument({MakeFrame(0, {channel})});
    CsvExportRequest request;
    request.channels = {0};
    request.path = dir.File("out.csv");
    const ExportResult csv = ExportFrameFile(document, 0, false, request, messages);
    request.format = ExportFormat::Hdf5;
    request.path = dir.File("out.h5");
    const ExportResult h5 = ExportFrameFile(document, 0, false, request, messages);
    request.format = ExportFormat::Npy;
    request.path = dir.File("volts");
    request.volts = true;
    const ExportResult npy = ExportFrameFile(document, 0, false, request, messages);
    ASSERT_TRUE(csv.Ok() && h5.Ok() && npy.Ok());

    const readback::H5File file(h5.path);
    const double microvoltsPerCode = file.Number("CH_1", "microvolts_per_code").value();
    const double zeroCode = file.Number("CH_1", "zero_code").value();
    EXPECT_EQ(zeroCode, -36.0);
    EXPECT_EQ(file.Number("CH_1", "inverted"), 1.0);
    const Array<int16_t> stored = file.Read<int16_t>("CH_1/codes").value();
    const Array<float> volts = readback::ReadNpy<float>(npy.path + "/CH_1.npy", "<f4").value();
    ASSERT_EQ(stored.values, codes);
    std::string fromFormula = "CH_1\r\n";
    std::string fromNumpy = fromFormula;
    for (size_t i = 0; i < codes.size(); ++i) {
        // v = float32(float32((codes - zero_code) * microvolts_per_code) / float32(1000)) / float32(1000)
        const float microvolts = float((double(stored.values[i]) - zeroCode) * microvoltsPerCode);
        const float value = float(microvolts / 1000.0f) / 1000.0f;
        char line[64];
        std::snprintf(line, sizeof line, "%f\r\n", double(value));
        fromFormula += line;
        std::snprintf(line, sizeof line, "%f\r\n", double(volts.values[i]));
        fromNumpy += line;
    }
    const std::string text = ReadFile(csv.path).value();
    EXPECT_EQ(fromFormula, text);
    EXPECT_EQ(fromNumpy, text);
}

// Volts of a channel without volts per code cannot be computed: refused, as the CSV export refuses them.
TEST(BinaryVoltsTest, NumpyVoltsNeedAVoltageScale) {
    TempDir dir;
    RecordingUserMessages messages;
    const WDChannel unscaled =
        WithSetting(MakeChannel(0, {1, 2}), [](WDChannelSetting& s) { s.voltsPerCode = 0; });
    CsvExportRequest request;
    request.channels = {0};
    request.path = dir.File("volts");
    request.format = ExportFormat::Npy;
    request.volts = true;
    const ExportResult result =
        ExportFrameFile(MakeDocument({MakeFrame(0, {unscaled})}), 0, false, request, messages);
    EXPECT_EQ(result.failure, ExportFailure::NoVoltageScale);
    EXPECT_FALSE(result.detail.empty());
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

// Volts past a frame's rows (a shorter record, a frame without the channel) cannot be computed: NaN, not 0 V.
TEST(BinaryVoltsTest, NumpyVoltsPadWithNaN) {
    TempDir dir;
    RecordingUserMessages messages;
    const WDDocument document =
        MakeDocument({MakeFrame(5, {MakeChannel(0, {153, 103}), MakeChannel(1, {128})}),
                      MakeFrame(7, {MakeChannel(0, {128, 153, 178})})});
    CsvExportRequest request;
    request.channels = {0, 1};
    request.path = dir.File("volts");
    request.format = ExportFormat::Npy;
    request.volts = true;
    const ExportResult result = ExportAllFramesFile(document, false, request, messages);
    ASSERT_TRUE(result.Ok());
    const auto ch1 = readback::ReadNpy<float>(result.path + "/CH_1.npy", "<f4");
    const auto ch2 = readback::ReadNpy<float>(result.path + "/CH_2.npy", "<f4");
    ASSERT_TRUE(ch1 && ch2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 40000 µV per code from code 128.
    const std::vector<float> expected[2] = {{1.0f, -1.0f, nan, 0.0f, 1.0f, 2.0f}, {0.0f, nan}};
    const std::vector<float>* written[2] = {&ch1->values, &ch2->values};
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(written[c]->size(), expected[c].size()) << c;
        for (size_t i = 0; i < expected[c].size(); ++i) {
            if (std::isnan(expected[c][i])) {
                EXPECT_TRUE(std::isnan((*written[c])[i])) << c << "," << i;
            } else {
                EXPECT_FLOAT_EQ((*written[c])[i], expected[c][i]) << c << "," << i;
            }
        }
    }
}

// Compressed chunks hold the same codes; a long record is cut in chunks of about 1 MiB.
TEST(Hdf5ExportTest, ChunksAndCompression) {
    TempDir dir;
    RecordingUserMessages messages;
    Codes codes(1500000);
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = int16_t((i * 37) % 4001 - 2000);
    }
    const WDDocument document = MakeDocument({MakeFrame(0, {MakeChannel(0, codes)})});
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        CsvExportRequest request;
        request.channels = {0};
        request.path = dir.File("long.h5");
        request.format = ExportFormat::Hdf5;
        request.compress = compress;
        const ExportResult result = ExportFrameFile(document, 0, false, request, messages);
        ASSERT_TRUE(result.Ok());
        const readback::H5File file(result.path);
        EXPECT_EQ(file.Read<int16_t>("CH_1/codes")->values, codes);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        const hid_t reopened = H5Fopen(result.path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
        const hid_t dataset = H5Dopen2(reopened, "CH_1/codes", H5P_DEFAULT);
        const hid_t create = H5Dget_create_plist(dataset);
        hsize_t chunk[2] = {};
        EXPECT_EQ(H5Pget_chunk(create, 2, chunk), 2);
        EXPECT_EQ(chunk[0], 1u);
        EXPECT_EQ(chunk[1], 524288u) << "1 MiB of int16";
        EXPECT_EQ(H5Pget_nfilters(create), compress ? 1 : 0);
        H5Pclose(create);
        H5Dclose(dataset);
        H5Fclose(reopened);
    }
}

} // namespace
