// scopeline-wavegen: writes a synthetic waveform file from a JSON description, or a realistic sample.
//
//   scopeline-wavegen DESCRIPTION.json OUTPUT
//   scopeline-wavegen --sample OUTPUT
//   scopeline-wavegen --version
//
// The format follows the output's extension (letter case ignored); see README.md for the descriptions.

#include "platform/InterruptCleanup.h"
#include "wavegen/DatWriter.h"
#include "wavegen/GwfJson.h"
#include "wavegen/GwfSamples.h"
#include "wavegen/SavWriter.h"
#include "wavegen/WaveGen.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// One row per file format: the output extension, the JSON writer and the sample writer.
struct Format {
    const char* extension;
    wavegen::JsonToBytes fromJson;
    wavegen::SampleBytes sample;
};

const Format kFormats[] = {
    {"sav", &wavegen::SavJsonToBytes, &wavegen::SampleSavBytes},
    {"rec", &wavegen::SavJsonToBytes, &wavegen::SampleSavBytes},
    {"dat", &wavegen::DatJsonToBytes, &wavegen::SampleDatBytes},
    {"uwr", &wavegen::GwfJsonToBytes, &wavegen::SampleGwfBytes},
    {"wf", &wavegen::GwfJsonToBytes, &wavegen::SampleGwfBytes},
    {"wfr", &wavegen::GwfJsonToBytes, &wavegen::SampleGwfImageBytes},
};

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

const Format* FormatFor(const std::string& path) {
    const std::string extension = LowerExtension(path);
    for (const Format& format : kFormats) {
        if (extension == format.extension) {
            return &format;
        }
    }
    return nullptr;
}

} // namespace

namespace {

// The exit status of a command line that cannot be used (an unknown option, a missing file name), as the
// command-line tool gives it.
constexpr int kUsageStatus = 2;

// The tool itself; main only catches what escapes it.
int Run(int argc, char** argv) {
    // A write past the file-size limit then fails with EFBIG, which the writer reports and cleans up after,
    // instead of the signal ending the program with a partial (or hidden temporary) file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Writes synthetic oscilloscope waveform files."};
    app.set_version_flag("--version", std::string("scopeline-wavegen ") + SCOPELINE_VERSION);
    std::vector<std::string> files;
    bool sample = false;
    app.add_flag("--sample", sample, "write a realistic multi-channel sample instead of a description");
    app.add_option("files", files, "DESCRIPTION.json OUTPUT, or OUTPUT with --sample")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here with 0; every refusal of the parser with the usage status.
        return app.exit(e) == 0 ? 0 : kUsageStatus;
    }

    if (files.size() != (sample ? 1u : 2u)) {
        std::cerr << app.help();
        return kUsageStatus;
    }
    const std::string description = sample ? std::string() : files[0];
    const std::string output = files.back();
    const Format* format = FormatFor(output);
    if (format == nullptr) {
        std::cerr << "scopeline-wavegen: no writer for the extension of " << output << "\n";
        return kUsageStatus;
    }

    std::string bytes;
    std::string error;
    if (sample) {
        bytes = format->sample();
    } else {
        std::ifstream in(description);
        if (!in) {
            std::cerr << "scopeline-wavegen: cannot read " << description << "\n";
            return 1;
        }
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded()) {
            std::cerr << "scopeline-wavegen: " << description << " is not valid JSON\n";
            return 1;
        }
        if (!format->fromJson(json, bytes, error)) {
            std::cerr << "scopeline-wavegen: " << description << ": " << error << "\n";
            return 1;
        }
    }
    if (!wavegen::WriteFileBytes(output, bytes, error)) {
        std::cerr << "scopeline-wavegen: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// An exception nothing else caught (out of memory) ends the tool with a message and status 1, not an abort.
int main(int argc, char** argv) {
    // An interrupted write leaves no temporary file behind.
    InstallInterruptCleanup();
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scopeline-wavegen: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "scopeline-wavegen: unexpected failure\n");
    }
    return 1;
}
