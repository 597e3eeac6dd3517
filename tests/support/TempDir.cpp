/*
 * Makes a uniquely named folder with mkdtemp and removes it with all its contents on destruction;
 * also writes whole files in binary.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the six X's with a unique suffix in place,
    // so the pattern needs a writable buffer.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/scopeline-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Failures are kept in an error_code and ignored, so the destructor does not throw them.
    std::filesystem::remove_all(m_path, ignored);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
