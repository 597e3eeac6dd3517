// A loaded file that another program shrinks, truncates or removes while Scopeline shows it. Replay channels
// borrow their codes from the parser's mapping of the file, so they see the file's bytes as they are now:
// the codes before the cut keep their values, the ones beyond it read as 0. Nothing may end the process:
// drawing, measuring, describing and exporting go on with what is left. Copied channels keep every code.

#include "dsp/ALG.h"
#include "dsp/MeasureResult.h"
#include "export/CsvExport.h"
#include "export/CsvExportRequest.h"
#include "loader/FileLoader.h"
#include "platform/HeadlessWindow.h"
#include "platform/Language.h"
#include "platform/UserMessages.h"
#include "platform/WindowHost.h"
#include "platform/messages.h"
#include "support/ModelReadback.h"
#include "support/TempDir.h"
#include "wavegen/GwfSamples.h"
#include "wavegen/SavWriter.h"
#include "wavegen/Signals.h"
#include "workspace/FilterCutoff.h"
#include "workspace/WaveformAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kCodes = 50000; // 100 KB per channel: the cuts below fall on many different pages

// Two frames of two channels, every code away from the end markers so a copy keeps all of them.
wavegen::SavDescription Recording() {
    wavegen::SavDescription d;
    for (int f = 0; f < 2; ++f) {
        wavegen::SavFrame frame;
        for (uint8_t c = 0; c < 2; ++c) {
            wavegen::SignalSpec spec;
            spec.shape = c == 0 ? wavegen::Shape::Sine : wavegen::Shape::Noise;
            spec.count = kCodes;
            spec.periods = 7.0 + f;
            spec.amplitude = 90.0;
            spec.seed = 3u + f;
            wavegen::SavChannel channel;
            channel.index = c;
            channel.codes = wavegen::Generate(spec);
            frame.channels.push_back(channel);
        }
        d.frames.push_back(frame);
    }
    return d;
}

// Where each channel's codes start in the file, frame by frame: a 60-byte file header, then per frame a
// 64-byte header and per channel a 62-byte record followed by the codes.
std::vector<std::vector<size_t>> CodeOffsets(const wavegen::SavDescription& d) {
    std::vector<std::vector<size_t>> offsets;
    size_t at = 60;
    for (const wavegen::SavFrame& frame : d.frames) {
        at += 64;
        offsets.emplace_back();
        for (const wavegen::SavChannel& channel : frame.channels) {
            at += 62;
            offsets.back().push_back(at);
            at += 2 * channel.codes.size();
        }
    }
    return offsets;
}

// The codes a channel reads from `bytes` at `offset`: the file's bytes up to the cut, zeros after it.
std::vector<int16_t> CodesAfterCut(const std::string& bytes, size_t cut, size_t offset, size_t count) {
    std::vector<int16_t> codes(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = offset + 2 * i;
        const auto low = at < cut ? static_cast<uint8_t>(bytes[at]) : 0u;
        const auto high = at + 1 < cut ? static_cast<uint8_t>(bytes[at + 1]) : 0u;
        codes[i] = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
    }
    return codes;
}

class ShrinkingFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetUiLanguage(kLangEnglish); }

    TempDir m_dir;
    RecordingUserMessages m_messages;
};

TEST_F(ShrinkingFileTest, LoadedChannelsSurviveTheirFileShrinking) {
    const wavegen::SavDescription description = Recording();
    const std::string bytes = wavegen::SavBytes(description);
    const std::vector<std::vector<size_t>> offsets = CodeOffsets(description);
    const size_t lastCodes = offsets[1][1];
    const struct {
        const char* what;
        size_t cut;
        bool removed;
    } cases[] = {
        {"cut to nothing", 0, false},
        {"cut inside the file header", 30, false},
        {"cut in the middle of the first channel", offsets[0][0] + kCodes + 2, false},
        {"cut inside a code of the last channel", lastCodes + kCodes + 1, false},
        {"the last byte gone, no page lost", bytes.size() - 1, false},
        {"removed: the open file keeps its bytes", bytes.size(), true},
    };
    for (const auto& c : cases) {
        for (const bool asReplay : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (asReplay ? ", replay" : ", copy"));
            const std::string path = m_dir.File("shrinking.sav");
            ASSERT_TRUE(WriteBytes(path, bytes));
            LoadedWaveform loaded;
            ASSERT_TRUE(LoadFile(loaded, path, asReplay, m_messages));
            ASSERT_EQ(loaded.document.frames.size(), 2u);

            ASSERT_EQ(
                c.removed ? ::unlink(path.c_str()) : ::truncate(path.c_str(), static_cast<off_t>(c.cut)), 0);

            for (size_t f = 0; f < 2; ++f) {
                for (size_t ch = 0; ch < 2; ++ch) {
                    const WDChannel& channel = loaded.document.frames[f].channels[ch];
                    const std::vector<int16_t> expected =
                        asReplay ? CodesAfterCut(bytes, c.cut, offsets[f][ch], kCodes)
                                 : description.frames[f].channels[ch].codes;
                    EXPECT_EQ(CodesOf(channel), expected) << "frame " << f << " channel " << ch;
                }
            }

            ALG alg;
            alg.Configure(loaded.document);
            std::vector<WFileInfoRow> rows;
            for (const WDFrame& frame : loaded.document.frames) {
                MeasureResultMap results;
                EXPECT_TRUE(alg.Measure({&frame.channels[0], &frame.channels[1]}, results));
                loaded.parser->DescribeFrame(rows, frame.number);
                EXPECT_FALSE(rows.empty());
            }

            CsvExportRequest request;
            request.path = m_dir.File("frames.csv");
            request.channels = {0, 1};
            request.exportTime = true;
            const ExportResult exported = ExportAllFramesCsv(loaded.document, asReplay, request, m_messages);
            EXPECT_TRUE(exported.Ok());
            EXPECT_GT(exported.rows, 0u);
            ::unlink(exported.path.c_str());
            EXPECT_TRUE(m_messages.Empty());
        }
    }
}

// The analysis workspace on a window without a display, driven as the application drives it.
class Workspace {
public:
    explicit Workspace(UserMessages& messages) : m_window(400, 300), m_analysis(messages) {
        m_window.SetMessageHandler([this](uint32_t message, WPARAM wParam, LPARAM lParam) {
            return m_analysis.WindowProc(message, wParam, lParam);
        });
        m_analysis.Attach(&m_window, m_window.GetClientRect());
        m_window.SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(400, 300));
    }

    WaveformAnalysis& Analysis() { return m_analysis; }

    void Paint() {
        const WindowDC dc(&m_window);
        m_analysis.OnPaint(dc.Get());
    }

    // Every frame drawn and measured, the spectrum and a filter computed, everything exported.
    void UseEverything(const std::string& folder, bool asReplay, UserMessages& messages) {
        const uint32_t frames = m_analysis.TimeView().FrameCount();
        for (uint32_t f = 0; f < frames; ++f) {
            m_analysis.GoToFrame(f);
            Paint();
            m_analysis.MeasureParameters();
        }
        m_analysis.ComputeSpectrum(0);
        Paint();
        m_analysis.ShowOriginal();
        m_analysis.ApplyFilter(FilterType::BandPass, 80.0f, 20.0f, FilterCutoff{}, FilterCutoff{});
        Paint();
        m_analysis.ShowOriginal();
        CsvExportRequest request;
        request.channels = {0, 1, 2, 3};
        request.exportTime = true;
        request.path = folder + "/view.csv";
        const ExportResult view = ExportCsv(m_analysis.TimeView(), request, messages);
        ::unlink(view.path.c_str());
        request.path = folder + "/frames.csv";
        const ExportResult all = ExportAllFramesCsv(m_analysis.Document(), asReplay, request, messages);
        ::unlink(all.path.c_str());
    }

private:
    HeadlessWindow m_window;
    WaveformAnalysis m_analysis;
};

TEST_F(ShrinkingFileTest, TheWorkspaceGoesOnWhenItsFileShrinks) {
    const struct {
        const char* what;
        std::string name;
        std::string bytes;
        size_t cut;
    } cases[] = {
        {"a recording cut to nothing", "rec.sav", wavegen::SavBytes(Recording()), 0},
        {"a recording cut in its second frame", "rec.sav", wavegen::SavBytes(Recording()), 250000},
        {"screen images cut after the header", "images.wfr", wavegen::SampleGwfImageBytes(), 100},
        {"screen images cut in the last picture", "images.wfr", wavegen::SampleGwfImageBytes(),
         wavegen::SampleGwfImageBytes().size() - 100},
    };
    for (const auto& c : cases) {
        for (const bool asReplay : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (asReplay ? ", replay" : ", copy"));
            const std::string path = m_dir.File(c.name);
            ASSERT_TRUE(WriteBytes(path, c.bytes));
            Workspace workspace(m_messages);
            ASSERT_TRUE(workspace.Analysis().LoadFile(path, asReplay));
            workspace.Paint();
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.cut)), 0);
            workspace.UseEverything(m_dir.Path(), asReplay, m_messages);
            EXPECT_TRUE(workspace.Analysis().HasFile());
        }
    }
}

} // namespace
