#include "platform/Font.h"

#include "platform/FontFiles.h"
#include "platform/FontInstance.h"
#include "platform/Utf8.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace gdi {

namespace {

// Larger fonts are refused: their glyphs would take megabytes each and no view draws them.
constexpr int32_t kMaxHeight = 2048;

// Fontconfig and FreeType set up once, and every sized face made so far.
class FontSystem {
public:
    static FontSystem& Get() {
        static FontSystem system;
        return system;
    }

    std::shared_ptr<FontInstance> Instance(const std::string& faceName, int32_t height, int32_t weight) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto key = std::make_tuple(faceName, height, weight);
        const auto found = m_instances.find(key);
        if (found != m_instances.end()) {
            return found->second;
        }
        auto instance = std::make_shared<FontInstance>();
        if (height < -kMaxHeight || height > kMaxHeight) {
            instance->SetProblem("height " + std::to_string(height) + " is out of range");
        } else if (!m_library) {
            instance->SetProblem(m_setupProblem);
        } else {
            std::string problem;
            const std::optional<FaceFile> file = m_files.Resolve(FamilyFor(faceName), weight, false, problem);
            if (file) {
                if (!m_fallbackResolved) {
                    std::string fallbackProblem;
                    m_fallback = m_files.Resolve(kFallbackFamily, FW_NORMAL, true, fallbackProblem);
                    m_fallbackResolved = true;
                    if (!m_fallback) {
                        m_unreported.push_back("characters the fonts lack cannot be drawn: " +
                                               fallbackProblem);
                    }
                }
                instance->Open(m_library, *file, m_fallback, height);
            } else {
                instance->SetProblem(problem);
            }
        }
        const bool heightRefused = height < -kMaxHeight || height > kMaxHeight;
        if (!instance->Available() && !heightRefused && m_reported.insert(faceName).second) {
            m_unreported.push_back("no font for face \"" + faceName + "\": " + instance->Problem());
        }
        m_instances.emplace(key, instance);
        return instance;
    }

    std::vector<std::string> TakeProblems() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_unreported, {});
    }

private:
    FontSystem() {
        if (!m_files.Loaded()) {
            m_setupProblem = "fontconfig cannot load its configuration";
            return;
        }
        auto library = std::make_shared<FreeTypeLibrary>();
        if (FT_Init_FreeType(&library->library) != 0) {
            library->library = nullptr;
            m_setupProblem = "FreeType cannot start";
            return;
        }
        m_library = std::move(library);
    }

    ~FontSystem() { m_instances.clear(); }

    std::mutex m_mutex;
    FontFiles m_files;
    std::shared_ptr<FreeTypeLibrary> m_library;
    std::string m_setupProblem;
    bool m_fallbackResolved = false;
    std::optional<FaceFile> m_fallback;
    std::map<std::tuple<std::string, int32_t, int32_t>, std::shared_ptr<FontInstance>> m_instances;
    std::set<std::string> m_reported;
    std::vector<std::string> m_unreported; // problems found and not yet taken by ReportFontProblems
};

} // namespace

int32_t PointsToHeight(int32_t points, int32_t dotsPerInch) {
    const int64_t scaled = int64_t(points) * dotsPerInch;
    const int64_t rounded = scaled >= 0 ? (scaled + 36) / 72 : -((-scaled + 36) / 72);
    return -int32_t(rounded);
}

int ReportFontProblems(UserMessages& messages) {
    const std::vector<std::string> problems = FontSystem::Get().TakeProblems();
    for (const std::string& problem : problems) {
        ShowMessage(messages, problem, std::nullopt, kMbOk | kMbIconExclamation);
    }
    return static_cast<int>(problems.size());
}

Font::Font() : Font("Arial", 16) {}

Font::Font(const std::string& faceName, int32_t height, int32_t weight)
    : m_faceName(faceName), m_height(height == 0 ? 16 : height), m_weight(weight) {
    m_instance = FontSystem::Get().Instance(m_faceName, m_height, m_weight);
}

bool Font::IsAvailable() const {
    return m_instance && m_instance->Available();
}

std::string Font::ResolvedFile() const {
    return IsAvailable() ? m_instance->File().path : std::string();
}

std::string Font::ResolvedFamily() const {
    return IsAvailable() ? m_instance->File().family : std::string();
}

std::string Font::FallbackFile() const {
    return IsAvailable() ? m_instance->FallbackPath() : std::string();
}

std::string Font::Problem() const {
    return m_instance ? m_instance->Problem() : std::string("no font");
}

std::string Font::FileForCodePoint(char32_t codePoint) const {
    if (!IsAvailable()) {
        return {};
    }
    switch (m_instance->FaceFor(codePoint)) {
    case 1:
        return m_instance->File().path;
    case 2:
        return m_instance->FallbackPath();
    default:
        return {};
    }
}

FontMetrics Font::GetMetrics() const {
    return IsAvailable() ? m_instance->Metrics() : FontMetrics{};
}

Size Font::GetTextExtent(const std::string& utf8) const {
    if (!IsAvailable()) {
        return {};
    }
    int32_t width = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        width += m_instance->Glyph(DecodeUtf8(utf8, pos)).advance;
    }
    return {width, m_instance->Metrics().height};
}

int32_t Font::Layout(const std::string& utf8, std::vector<PlacedGlyph>& glyphs) const {
    glyphs.clear();
    if (!IsAvailable()) {
        return 0;
    }
    int32_t pen = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const GlyphBitmap& glyph = m_instance->Glyph(DecodeUtf8(utf8, pos));
        if (!glyph.coverage.empty()) {
            glyphs.push_back({pen, &glyph});
        }
        pen += glyph.advance;
    }
    return pen;
}

} // namespace gdi
