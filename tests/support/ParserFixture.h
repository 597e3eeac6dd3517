#pragma once

#include "model/WDDocument.h"
#include "model/WFileInfo.h"
#include "model/WFileResult.h"
#include "platform/UserMessages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A test fixture for one file parser: writes bytes into a temporary folder, opens them with a fresh parser
// that reports to a recorder, and builds or describes what the parser read. `Parser` may be the WFileParser
// interface itself when the fixture is given a way to make the concrete parser.
template <typename Parser> class ParserFixture : public ::testing::Test {
protected:
    using MakeParser = std::function<std::unique_ptr<Parser>(UserMessages&)>;

    // `fileName` is the name OpenBytes uses when the test gives none; its extension can matter to the parser.
    explicit ParserFixture(std::string fileName)
        : ParserFixture(std::move(fileName),
                        [](UserMessages& messages) { return std::make_unique<Parser>(messages); }) {}

    // OpenBytes makes each fresh parser with `makeParser`.
    ParserFixture(std::string fileName, MakeParser makeParser)
        : m_fileName(std::move(fileName)), m_makeParser(std::move(makeParser)) {}

    WFileResult OpenBytes(const std::string& bytes) { return OpenBytes(bytes, m_fileName); }

    // Writes the bytes under `name` and opens them with a fresh parser.
    WFileResult OpenBytes(const std::string& bytes, const std::string& name) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteBytes(path, bytes));
        m_parser = m_makeParser(m_messages);
        return m_parser->Open(path);
    }

    WDDocument Build(WDSampleStorage storage = WDSampleStorage::Copy) {
        WDDocument document;
        m_parser->BuildFrames(document, storage);
        return document;
    }

    // The rows DescribeFrame gives for `frame`, starting from `rows` (a list the parser should replace).
    std::vector<WFileInfoRow> Rows(int32_t frame = 0, std::vector<WFileInfoRow> rows = {}) {
        m_parser->DescribeFrame(rows, frame);
        return rows;
    }

    TempDir m_dir;
    RecordingUserMessages m_messages;
    std::unique_ptr<Parser> m_parser;

private:
    std::string m_fileName;
    MakeParser m_makeParser;
};
