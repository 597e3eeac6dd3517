// scripts/check-layers: which includes across the folders of src/ it lets through and which it refuses, each
// on a one-file tree of its own.

#include "support/TempDir.h"
#include "support/ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

// One case: a file holding a single include at a given place in src/, and what the layer checker
// should say about it.
struct LayerCase {
    const char* what;
    const char* file;    // below the tree's root
    const char* include; // the third line of the file
    // True when the checker should exit 0 and print its all-downward summary, false when it should
    // exit 1 with the message.
    bool passes;
    const char* message; // printed when refused
};

// Covers the includes that are let through (downward, the own folder with or without its name,
// system headers, Qt in the Qt adapters and dialogs) and those refused (upward, sideways, into a
// tool, relative paths, Qt elsewhere in any spelling, an .inl file, a folder that is no layer).
// Each expected message names the file, its third line, both folders and the reason.
const LayerCase kLayerCases[] = {
    {"a layer includes one below it", "src/formats/A.h", "#include \"model/WDDocument.h\"", true, ""},
    {"a layer includes its own folder by name", "src/render/A.cpp", "#include \"render/A.h\"", true, ""},
    {"a layer includes its own folder without a name", "src/render/A.cpp", "#include \"A.h\"", true, ""},
    {"a system header", "src/model/A.h", "#include <vector>", true, ""},
    {"the application includes a dialog", "src/app/A.cpp", "#include \"dialogs/FftDialog.h\"", true, ""},
    {"the Qt adapters include the layers they adapt", "src/app/qt/A.h",
     "#include \"appcore/SettingsStore.h\"", true, ""},
    {"the Qt adapters include Qt", "src/app/qt/A.cpp", "#include <QSettings>", true, ""},
    {"a dialog includes Qt", "src/dialogs/A.h", "#include <QtWidgets/QDialog>", true, ""},
    {"the platform includes a layer above it", "src/platform/A.h", "#include \"appcore/SettingsStore.h\"",
     false, "src/platform/A.h:3: platform includes appcore/SettingsStore.h (appcore is above platform)"},
    {"a header-only upward include two layers up", "src/model/A.h", "#include \"loader/FileLoader.h\"", false,
     "src/model/A.h:3: model includes loader/FileLoader.h (loader is above model)"},
    {"dsp includes render", "src/dsp/A.cpp", "#include \"render/GridRender.h\"", false,
     "src/dsp/A.cpp:3: dsp includes render/GridRender.h (dsp and render stand side by side)"},
    {"render includes dsp", "src/render/A.cpp", "#include \"dsp/ALG.h\"", false,
     "src/render/A.cpp:3: render includes dsp/ALG.h (render and dsp stand side by side)"},
    {"the platform includes the DSP library", "src/platform/A.cpp", "#include \"dsplib/qsd_dsp.h\"", false,
     "src/platform/A.cpp:3: platform includes dsplib/qsd_dsp.h (platform and dsplib stand side by side)"},
    {"a dialog includes the application", "src/dialogs/A.cpp", "#include \"app/CMainFrame.h\"", false,
     "src/dialogs/A.cpp:3: dialogs includes app/CMainFrame.h (app is above dialogs)"},
    {"a layer includes a tool", "src/model/A.cpp", "#include \"wavegen/WaveGen.h\"", false,
     "src/model/A.cpp:3: model includes wavegen/WaveGen.h (wavegen is no layer of src/)"},
    {"a layer includes by a relative path", "src/model/A.cpp", "#include \"../platform/File.h\"", false,
     "src/model/A.cpp:3: model includes ../platform/File.h by a relative path; name the folder"},
    {"the toolkit-free shell includes Qt", "src/shell/A.h", "# include <QString>", false,
     "src/shell/A.h:3: shell includes Qt <QString>; only app and dialogs do"},
    {"a folder that looks allowed steps up into another layer", "src/loader/A.cpp",
     "#include \"platform/../shell/ShellModes.h\"", false,
     "src/loader/A.cpp:3: loader includes platform/../shell/ShellModes.h by a relative path; name the "
     "folder"},
    {"a system header that starts with q", "src/model/A.h", "#include <queue>", true, ""},
    {"Qt in quotes", "src/shell/A.h", "#include \"QString\"", false,
     "src/shell/A.h:3: shell includes Qt <QString>; only app and dialogs do"},
    {"Qt's lower-case header", "src/workspace/A.cpp", "#include <qstring.h>", false,
     "src/workspace/A.cpp:3: workspace includes Qt <qstring.h>; only app and dialogs do"},
    {"Qt's private header", "src/workspace/A.cpp", "#include <private/qobject_p.h>", false,
     "src/workspace/A.cpp:3: workspace includes Qt <private/qobject_p.h>; only app and dialogs do"},
    {"an inline implementation file is read too", "src/model/A.inl", "#include \"loader/FileLoader.h\"",
     false, "src/model/A.inl:3: model includes loader/FileLoader.h (loader is above model)"},
    {"a source in a folder that is no layer", "src/python/A.cpp", "#include <vector>", false,
     "src/python/A.cpp: the folder python is no layer of src/"},
};

// Found by argument-dependent lookup, so gtest prints each case by its description instead of the
// struct's bytes, both in failure output and in parameter listings.
void PrintTo(const LayerCase& row, std::ostream* os) {
    *os << row.what;
}

// Each element of kLayerCases becomes a test of its own.
class CheckLayersTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(CheckLayersTest, AcceptsDownwardIncludesOnlyAndNamesTheFileLineAndLayers) {
    const LayerCase& row = GetParam();
    // A fresh tree for each case, so the checker sees only this case's file.
    TempDir root;
    const std::string file = root.File(row.file);
    // Nested folders such as src/app/qt must exist before the file is written.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_TRUE(WriteBytes(file, std::string("#pragma once\n\n") + row.include + "\n"));

    // The checker's path comes from the build; the tree's root is its only argument.
    const RunResult run = RunCommand(Quote(SCOPELINE_CHECK_LAYERS) + " " + Quote(root.Path()));

    EXPECT_EQ(run.status, row.passes ? 0 : 1) << run.out << run.err;
    if (row.passes) {
        // A pass is recognised by the summary text as well as by the status.
        EXPECT_NE(run.out.find("all downward"), std::string::npos) << run.out;
    } else {
        // The trailing newline makes the match stop where the expected message stops, so a message
        // that only begins with it does not count.
        EXPECT_NE(run.out.find(std::string(row.message) + "\n"), std::string::npos) << run.out;
    }
}

// Includes is the prefix the instantiated tests carry in their names.
INSTANTIATE_TEST_SUITE_P(Includes, CheckLayersTest, ::testing::ValuesIn(kLayerCases));

} // namespace
