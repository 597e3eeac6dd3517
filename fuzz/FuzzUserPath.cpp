#include "FuzzUserPath.h"

#include "dsp/ALG.h"
#include "dsp/MeasureResult.h"
#include "export/CsvExport.h"
#include "export/CsvExportRequest.h"
#include "formats/DatParser.h"
#include "formats/GeneralWaveFile.h"
#include "formats/RECParse.h"
#include "model/WDDocument.h"
#include "platform/HeadlessWindow.h"
#include "platform/UserMessages.h"
#include "platform/WindowHost.h"
#include "platform/messages.h"
#include "workspace/FilterCutoff.h"
#include "workspace/WaveformAnalysis.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A folder of this process for the input files, removed at exit.
class InputFolder {
public:
    InputFolder() {
        std::string pattern = "/tmp/scopeline-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) {
            std::perror("scopeline fuzz: mkdtemp");
            std::abort();
        }
        m_path = name.data();
    }
    ~InputFolder() {
        for (const std::string& file : m_files) {
            ::unlink(file.c_str());
        }
        ::rmdir(m_path.c_str());
    }
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;

    // Writes the input under `name` (its extension picks the parser) and gives its path.
    std::string Write(const std::string& name, const uint8_t* data, size_t size) {
        std::string path = m_path + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
            std::fclose(file) != 0) {
            std::perror("scopeline fuzz: writing the input");
            std::abort();
        }
        m_files.insert(path);
        return path;
    }

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::set<std::string> m_files;
};

InputFolder& Folder() {
    static InputFolder folder;
    return folder;
}

std::unique_ptr<WFileParser> ParserFor(FuzzFamily family, UserMessages& messages) {
    switch (family) {
    case FuzzFamily::SavRec:
        return std::make_unique<RECParse>(messages);
    case FuzzFamily::Dat:
        return std::make_unique<dat::KQMWFileParser>(messages);
    case FuzzFamily::GeneralWave:
        return std::make_unique<wf::GeneralWaveFile>(messages);
    }
    return nullptr;
}

// The file names the parser and the workspace read: the parser sees the extension with its special
// meaning (upper-case ".REC" halves doubled codes), the workspace the other one of the family.
struct FamilyNames {
    const char* parserFile;
    const char* workspaceFile;
};

FamilyNames NamesOf(FuzzFamily family) {
    switch (family) {
    case FuzzFamily::SavRec:
        return {"input.REC", "input.sav"};
    case FuzzFamily::Dat:
        return {"input.dat", "input.dat"};
    case FuzzFamily::GeneralWave:
        return {"input.wf", "input.wfr"};
    }
    return {"input", "input"};
}

// Measures the first channel of a frame alone and with the frame's last channel, as the measurement
// dialog does for one and for two displayed channels.
void MeasureFrame(const ALG& alg, const WDFrame& frame) {
    if (frame.channels.empty()) {
        return;
    }
    MeasureResultMap results;
    alg.Measure({&frame.channels.front()}, results);
    alg.Measure({&frame.channels.front(), &frame.channels.back()}, results);
}

void RunParser(FuzzFamily family, const std::string& path, WDSampleStorage storage) {
    RecordingUserMessages messages;
    std::unique_ptr<WFileParser> parser = ParserFor(family, messages);
    if (parser->Open(path) != WFileResult::Ok) {
        return;
    }
    WDDocument document;
    parser->BuildFrames(document, storage);
    std::vector<WFileInfoRow> rows;
    const int32_t frames = static_cast<int32_t>(document.frames.size());
    for (int32_t f = -1; f <= frames; ++f) {
        parser->DescribeFrame(rows, f);
    }
    if (document.frames.empty()) {
        return;
    }
    ALG alg;
    alg.Configure(document);
    MeasureFrame(alg, document.frames.front());
    MeasureFrame(alg, document.frames.back());
}

// Exports what the view shows and the whole document to CSV, with times, as the export dialog does; the
// files are removed again.
void Export(const WaveformAnalysis& analysis, const std::string& folder, bool asReplay,
            UserMessages& messages) {
    CsvExportRequest request;
    request.channels = {0, 1, 2, 3};
    request.exportTime = true;
    request.path = folder + "/view.csv";
    const ExportResult view = ExportCsv(analysis.TimeView(), request, messages);
    if (view.Ok()) {
        ::unlink(view.path.c_str());
    }
    request.path = folder + "/frames.csv";
    request.timeZeroMiddle = false;
    const ExportResult frames = ExportAllFramesCsv(analysis.Document(), asReplay, request, messages);
    if (frames.Ok()) {
        ::unlink(frames.path.c_str());
    }
}

// The workspace in a window without a display, driven as the application drives it.
void RunWorkspace(const std::string& path, const std::string& folder, bool asReplay) {
    RecordingUserMessages messages;
    HeadlessWindow window(400, 300);
    WaveformAnalysis analysis(messages);
    window.SetMessageHandler([&analysis](uint32_t message, WPARAM wParam, LPARAM lParam) {
        return analysis.WindowProc(message, wParam, lParam);
    });
    analysis.Attach(&window, window.GetClientRect());
    window.SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(400, 300));
    auto paint = [&] {
        const WindowDC dc(&window);
        analysis.OnPaint(dc.Get());
    };
    if (!analysis.LoadFile(path, asReplay)) {
        return;
    }
    paint();
    std::vector<WFileInfoRow> rows;
    analysis.CollectFileInfo(rows);
    int32_t frameNumber = 0;
    int32_t frameCount = 0;
    analysis.DescribeCurrentFrame(rows, frameNumber, frameCount);
    analysis.MeasureParameters();

    const uint32_t frames = analysis.TimeView().FrameCount();
    if (frames > 1) {
        analysis.GoToFrame(frames - 1);
        paint();
        analysis.DescribeCurrentFrame(rows, frameNumber, frameCount);
        analysis.MeasureParameters();
    }
    analysis.ComputeSpectrum(0);
    paint();
    analysis.ShowOriginal();
    analysis.ApplyFilter(FilterType::BandPass, 80.0f, 20.0f, FilterCutoff{}, FilterCutoff{});
    paint();
    analysis.ShowFilterSingle();
    paint();
    analysis.ShowOriginal();
    Export(analysis, folder, asReplay, messages);
}

} // namespace

void RunUserPath(FuzzFamily family, const uint8_t* data, size_t size) {
    const FamilyNames names = NamesOf(family);
    const std::string parserPath = Folder().Write(names.parserFile, data, size);
    RunParser(family, parserPath, WDSampleStorage::Copy);
    RunParser(family, parserPath, WDSampleStorage::Borrow);
    const std::string workspacePath = Folder().Write(names.workspaceFile, data, size);
    RunWorkspace(workspacePath, Folder().Path(), false);
    RunWorkspace(workspacePath, Folder().Path(), true);
}
