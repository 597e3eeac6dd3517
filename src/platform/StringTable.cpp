#include "platform/StringTable.h"

#include "platform/Language.h"
#include "platform/StringTableData.h"

#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// Turns the escapes the table file allows (\n, \t, \\) into their characters.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

using Table = std::unordered_map<uint32_t, std::pair<std::string, std::string>>;

// Parses "id<TAB>name<TAB>English<TAB>Chinese" lines; blank lines and lines starting with '#' are skipped.
// The name is for code only (StringId). A row without a Chinese text uses the English one.
Table Parse(std::string_view tsv) {
    Table table;
    size_t pos = 0;
    while (pos < tsv.size()) {
        size_t end = tsv.find('\n', pos);
        if (end == std::string_view::npos) {
            end = tsv.size();
        }
        std::string_view line = tsv.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            continue;
        }
        const size_t tab3 = line.find('\t', tab2 + 1);
        const std::string idText(line.substr(0, tab1));
        char* idEnd = nullptr;
        const unsigned long id = std::strtoul(idText.c_str(), &idEnd, 10);
        if (idEnd == idText.c_str() || *idEnd != '\0') {
            continue;
        }
        std::string english = Unescape(
            line.substr(tab2 + 1, tab3 == std::string_view::npos ? std::string_view::npos : tab3 - tab2 - 1));
        std::string chinese = tab3 == std::string_view::npos ? english : Unescape(line.substr(tab3 + 1));
        table[static_cast<uint32_t>(id)] = {std::move(english), std::move(chinese)};
    }
    return table;
}

const Table& TheTable() {
    static const Table table = Parse(kStringTableTsv);
    return table;
}

} // namespace

std::string LoadString(StringId id) {
    return LoadString(id, UiLanguage());
}

std::string LoadString(StringId id, uint16_t language) {
    const Table& table = TheTable();
    const auto it = table.find(static_cast<uint32_t>(id));
    if (it == table.end()) {
        return {};
    }
    return language == kLangChineseSimplified ? it->second.second : it->second.first;
}

bool HasString(StringId id) {
    return TheTable().count(static_cast<uint32_t>(id)) != 0;
}
