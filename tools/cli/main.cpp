// scopeline-cli: the headless tool.
//
//   scopeline-cli info FILE [--json] [--codes] [--replay] [--lang zh-Hans]
//   scopeline-cli render FILE -o OUT.png|- [--view ...] [--frame N] [--channel N] [--window ...] [--filter
//   ...]
//                        [--zoom ...] [--cursors X1,X2] [--size WxH] [--replay] [--lang zh-Hans]
//   scopeline-cli measure FILE... [--frame N] [--channel N] [--json] [--replay] [--lang zh-Hans]
//   scopeline-cli spectrum FILE... [--frame N] [--channel N] [--window ...] [--csv] [--full] [--replay]
//                          [--lang zh-Hans]
//   scopeline-cli export FILE... -o OUT|- [--frame N] [--channels all|1,3] [--time] [--time-zero-middle]
//                        [--replay] [--all-frames] [--lang zh-Hans]
//
// Each command declares its options in its own file; the options they share (--frame, --channel,
// --replay, --lang) are declared once, in CommonOptions.

#include "CommonOptions.h"
#include "ExportCommand.h"
#include "FftCommand.h"
#include "InfoCommand.h"
#include "MeasureCommand.h"
#include "PathText.h"
#include "RenderCommand.h"
#include "StandardOutput.h"

#include "platform/Font.h"
#include "platform/InterruptCleanup.h"
#include "platform/UserMessages.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The exit status of an argument the parser itself refuses (an unknown option, a missing value): the same
// as for an option value the commands refuse.
constexpr int kUsageStatus = 2;

// One command: its parsed options' shared part (for the language) and what runs it.
struct Command {
    CLI::App* app;
    const CommonOptions* common;
    std::function<int()> run;
};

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
    // The parser's own refusals quote what was typed (an unknown option): printed by the tool's rule for
    // texts from the user, so no control character reaches the terminal.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return PrintableText(e.what()) + "\nRun with --help for more information.\n";
    });

    // The commands' results; a failure of standard output itself is said after the command, once.
    StandardOutput output(STDOUT_FILENO);
    std::ostream& out = output.Stream();
    InfoOptions info;
    RenderOptions render;
    MeasureOptions measure;
    SpectrumOptions spectrum;
    ExportOptions exportOptions;
    const Command commands[] = {
        {AddInfoCommand(app, info), &info.common, [&] { return RunInfo(info, out, std::cerr); }},
        {AddRenderCommand(app, render), &render.common, [&] { return RunRender(render, out, std::cerr); }},
        {AddMeasureCommand(app, measure), &measure.common,
         [&] { return RunMeasure(measure, out, std::cerr); }},
        {AddSpectrumCommand(app, spectrum), &spectrum.common,
         [&] { return RunSpectrum(spectrum, out, std::cerr); }},
        {AddExportCommand(app, exportOptions), &exportOptions.common,
         [&] { return RunExport(exportOptions, out, std::cerr); }},
    };
    std::vector<std::string> arguments = SplitEmptyAttachedValues(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& e) {
        // --help and --version end here with 0 (unless standard output fails); every refusal of the parser
        // with the usage status.
        const int status = app.exit(e, out, std::cerr);
        return status == 0 ? FinishStandardOutput(output, std::cerr, 0) : kUsageStatus;
    }

    int status = kUsageStatus;
    for (const Command& command : commands) {
        if (command.app->parsed()) {
            ApplyLanguage(*command.common, std::cerr);
            status = FinishStandardOutput(output, std::cerr, command.run());
        }
    }
    // Fonts the pictures needed and could not find are told once, after the work.
    StderrUserMessages messages;
    gdi::ReportFontProblems(messages);
    return status;
}

} // namespace

// An exception nothing else caught (out of memory) ends the tool with a message and status 1, not an abort.
int main(int argc, char** argv) {
    // A command over many files makes and frees buffers of a few megabytes per file (the file's codes, the
    // view's window). By default the C library maps and unmaps each one, and with files on several threads
    // those page faults and unmaps wait on each other in the kernel; kept in the heap, they are reused.
    // Records beyond 64 MB are still mapped, and given back, on their own.
    constexpr int kMappedFrom = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TRIM_THRESHOLD, 2 * kMappedFrom);
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scopeline-cli: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "scopeline-cli: unexpected failure\n");
    }
    return 1;
}
