// Exports of files of every family read back by a spreadsheet-style reader: Python's csv module, where a
// Python is installed (the check is an extra, not a dependency of the build).

#include "export/CsvExport.h"

#include "ExportFixture.h"
#include "support/ToolRunner.h"
#include "wavegen/DatWriter.h"
#include "wavegen/GwfSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exportfix::Workspace;

// Reads every file named on the command line with the csv module: every row must have as many fields as
// the header, and every non-empty field must be a number (decimal comma allowed when quoted).
constexpr const char* kReader = R"PY(
import csv, sys
for name in sys.argv[1:]:
    raw = open(name, 'rb').read()
    assert raw.endswith(b'\r\n') and raw.count(b'\n') == raw.count(b'\r\n'), name + ': line ends'
    with open(name, newline='') as f:
        rows = list(csv.reader(f))
    width = len(rows[0])
    assert width > 0 and len(rows) > 1, name + ': no data'
    for number, row in enumerate(rows[1:], 2):
        assert len(row) == width, '%s:%d: %d fields, header has %d' % (name, number, len(row), width)
        for field in row:
            if field:
                float(field.replace(',', '.'))
print('ok')
)PY";

struct Family {
    const char* name;
    std::string bytes;
    bool asReplay;
};

TEST(RoundTripTest, EveryFamilyReadsBackAsATable) {
    ASSERT_EQ(RunCommand("python3 -c 'import csv'").status, 0)
        << "python3 is missing (scripts/setup installs it)";
    const std::vector<Family> families = {
        {"sample.sav", wavegen::SavBytes(wavegen::SampleSavDescription()), false},
        {"sample.rec", wavegen::SavBytes(wavegen::SampleSavDescription()), true},
        {"sample.dat", wavegen::DatBytes(wavegen::SampleDatDescription()), false},
        {"sample.wf", wavegen::GwfBytes(wavegen::SampleGwfWaveformDescription(2)), false},
        {"sample.uwr", wavegen::GwfBytes(wavegen::SampleGwfWaveformDescription(2)), true},
        {"image.wfr", wavegen::GwfBytes(wavegen::SampleGwfImageDescription(2, "QSD4417RT", 0)), false},
    };
    TempDir dir;
    std::string command = "python3 -c " + Quote(kReader);
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        const std::string path = dir.File(family.name);
        ASSERT_TRUE(WriteBytes(path, family.bytes));
        Workspace ws;
        ASSERT_TRUE(ws.analysis.LoadFile(path, family.asReplay));
        for (const CsvNumberFormat& numbers : {CsvNumberFormat{}, CsvNumberFormat{',', true}}) {
            CsvExportRequest request;
            request.path = path + ".csv";
            request.channels = ws.analysis.GetChannelIds();
            request.exportTime = true;
            request.numbers = numbers;
            const ExportResult result = ExportCsv(ws.analysis.TimeView(), request, ws.messages);
            ASSERT_TRUE(result.Ok()) << int(result.failure);
            command += " " + Quote(result.path);
        }
        CsvExportRequest all;
        all.path = path + ".all.csv";
        all.channels = ws.analysis.GetChannelIds();
        const ExportResult result =
            ExportAllFramesCsv(ws.analysis.Document(), family.asReplay, all, ws.messages);
        ASSERT_TRUE(result.Ok()) << int(result.failure);
        command += " " + Quote(result.path);
    }
    const RunResult run = RunCommand(command);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok\n");
}

} // namespace
