/*
 * Checks the export's naming helpers: the timestamped file name for each format, the numbered
 * variant of a path, and the joining of a folder with a name. Each table row runs under
 * SCOPED_TRACE, so a failing row names itself.
 */
#include "export/ExportFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExportFileNameTest, TimestampWithoutLeadingZeros) {
    struct Case {
        LocalTime time;
        const char* expected;
    };
    // The fields are joined without zero padding. For example, 2018-5-10 9:05:03 gives
    // "2018"+"5"+"10"+"9"+"5"+"3" = 2018510953. For the same reason 2024-11-1 and 2024-1-11 both
    // give 2024111000.
    const Case cases[] = {
        {{2018, 5, 10, 9, 5, 3}, "WAV_2018510953.csv"},
        {{2024, 12, 31, 23, 59, 59}, "WAV_20241231235959.csv"},
        {{2024, 11, 1, 0, 0, 0}, "WAV_2024111000.csv"},
        {{2024, 1, 11, 0, 0, 0}, "WAV_2024111000.csv"}, // 1 Nov and 11 Jan share a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ExportFileName(c.time), c.expected);
    }
}

TEST(ExportFileNameTest, EachFormatHasItsExtension) {
    const LocalTime time{2018, 5, 10, 9, 5, 3};
    EXPECT_EQ(ExportFileName(time, ExportFormat::Csv), "WAV_2018510953.csv");
    EXPECT_EQ(ExportFileName(time, ExportFormat::Hdf5), "WAV_2018510953.h5");
    // Npy gets no extension at all, so the name is the bare stem.
    EXPECT_EQ(ExportFileName(time, ExportFormat::Npy), "WAV_2018510953");
}

TEST(ExportFileNameTest, NumberedPathsGoBeforeTheExtension) {
    struct Case {
        const char* path;
        int number;
        const char* expected;
    };
    // Number 1 leaves the path as it is. Any other number inserts "_n" before the last extension
    // of the final path component, or at the end when that component has none.
    const Case cases[] = {
        {"/tmp/a/WAV_1.csv", 1, "/tmp/a/WAV_1.csv"},
        {"/tmp/a/WAV_1.csv", 2, "/tmp/a/WAV_1_2.csv"},
        {"/tmp/a/WAV_1.csv", 13, "/tmp/a/WAV_1_13.csv"},
        {"out.tar.csv", 3, "out.tar_3.csv"},
        {"/tmp/a.b/data", 2, "/tmp/a.b/data_2"}, // a dot in a folder is not an extension
        {"/tmp/.hidden", 2, "/tmp/.hidden_2"},   // nor is the dot of a hidden name
        {"plain", 2, "plain_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NumberedPath(c.path, c.number), c.expected);
    }
}

TEST(ExportFileNameTest, PathInFolder) {
    EXPECT_EQ(PathInFolder("/data", "WAV_1.csv"), "/data/WAV_1.csv");
    // A trailing slash on the folder is not doubled, and an empty folder leaves the name
    // unchanged.
    EXPECT_EQ(PathInFolder("/data/", "WAV_1.csv"), "/data/WAV_1.csv");
    EXPECT_EQ(PathInFolder("/", "WAV_1.csv"), "/WAV_1.csv");
    EXPECT_EQ(PathInFolder("", "WAV_1.csv"), "WAV_1.csv");
}

} // namespace
