// scopeline-cli: the headless tool.
//
//   scopeline-cli info FILE [--json] [--codes] [--replay] [--lang zh-Hans]
//   scopeline-cli render FILE -o OUT.png [--view ...] [--frame N] [--channel N] [--window ...] [--filter ...]
//                        [--zoom ...] [--cursors X1,X2] [--size WxH] [--replay] [--lang zh-Hans]
//   scopeline-cli measure FILE... [--frame N] [--channel N] [--json] [--replay] [--lang zh-Hans]
//   scopeline-cli spectrum FILE... [--frame N] [--channel N] [--window ...] [--csv] [--full] [--replay]
//                          [--lang zh-Hans]
//   scopeline-cli export FILE... -o OUT [--frame N] [--channels all|1,3] [--time] [--time-zero-middle]
//                        [--replay] [--all-frames] [--lang zh-Hans]

#include "ExportCommand.h"
#include "InfoCommand.h"
#include "MeasureCommand.h"
#include "RenderCommand.h"
#include "SpectrumCommand.h"

#include "platform/Font.h"
#include "platform/InterruptCleanup.h"
#include "platform/Language.h"
#include "platform/UserMessages.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <strings.h>

namespace {

// The tool itself; main only catches what escapes it.
int Run(int argc, char** argv) {
    // A write past the file-size limit then fails with EFBIG, which the writers report and clean up after,
    // instead of the signal ending the program with a partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // An interrupted export or picture (Ctrl+C, a closed terminal, kill) leaves no temporary file behind.
    InstallInterruptCleanup();
    CLI::App app{"Scopeline on the command line."};
    app.set_version_flag("--version", std::string("scopeline-cli ") + SCOPELINE_VERSION);
    app.require_subcommand(1);

    InfoOptions info;
    std::string language;
    const char* const languageHelp = "zh-Hans for Simplified Chinese texts; English otherwise";
    CLI::App* infoCommand = app.add_subcommand("info", "print what Scopeline reads from a waveform file");
    infoCommand->add_option("FILE", info.path, "the waveform file")->required();
    infoCommand->add_flag("--json", info.json, "print one JSON document");
    infoCommand->add_flag("--codes", info.codes, "with --json: list every channel's sample codes");
    infoCommand->add_flag("--replay", info.replay, "load as a replay file (codes borrowed from the parser)");
    infoCommand->add_option("--lang", language, languageHelp);

    RenderOptions render;
    CLI::App* renderCommand = AddRenderCommand(app, render);
    renderCommand->add_option("--lang", language, languageHelp);
    MeasureOptions measure;
    CLI::App* measureCommand = AddMeasureCommand(app, measure);
    measureCommand->add_option("--lang", language, languageHelp);
    SpectrumOptions spectrum;
    CLI::App* spectrumCommand = AddSpectrumCommand(app, spectrum);
    spectrumCommand->add_option("--lang", language, languageHelp);
    ExportOptions exportOptions;
    CLI::App* exportCommand = AddExportCommand(app, exportOptions);
    exportCommand->add_option("--lang", language, languageHelp);
    CLI11_PARSE(app, argc, argv);

    SetUiLanguage(::strcasecmp(language.c_str(), "zh-Hans") == 0 ? kLangChineseSimplified : kLangEnglish);
    StderrUserMessages messages;
    int status = 2;
    if (infoCommand->parsed()) {
        status = RunInfo(info, std::cout, messages);
    } else if (renderCommand->parsed()) {
        status = RunRender(render, std::cerr);
    } else if (measureCommand->parsed()) {
        status = RunMeasure(measure, std::cout, std::cerr);
    } else if (spectrumCommand->parsed()) {
        status = RunSpectrum(spectrum, std::cout, std::cerr);
    } else if (exportCommand->parsed()) {
        status = RunExport(exportOptions, std::cout, std::cerr);
    }
    // Fonts the pictures needed and could not find are told once, after the work.
    gdi::ReportFontProblems(messages);
    return status;
}

} // namespace

// An exception nothing else caught (out of memory) ends the tool with a message and status 1, not an abort.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scopeline-cli: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "scopeline-cli: unexpected failure\n");
    }
    return 1;
}
