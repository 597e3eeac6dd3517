#pragma once

#include "support/TempDir.h"

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

// Makes a pt_BR.UTF-8 locale available to setlocale without installing it: localedef compiles it into a
// temporary folder once per test program and LOCPATH points there while an object of this class lives.
// Available() is false on a machine without localedef or the locale sources (Debian's "locales", which
// scripts/setup installs); the tests that need the locale then fail.
class ScopedPortugueseLocale {
public:
    ScopedPortugueseLocale() {
        const char* previous = std::getenv("LOCPATH");
        if (previous) {
            m_previous = std::make_unique<std::string>(previous);
        }
        const std::string* folder = CompiledFolder();
        m_available = folder != nullptr;
        if (m_available) {
            ::setenv("LOCPATH", folder->c_str(), 1);
        }
    }
    ~ScopedPortugueseLocale() {
        std::setlocale(LC_NUMERIC, "C");
        if (m_previous) {
            ::setenv("LOCPATH", m_previous->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
    }
    ScopedPortugueseLocale(const ScopedPortugueseLocale&) = delete;
    ScopedPortugueseLocale& operator=(const ScopedPortugueseLocale&) = delete;

    bool Available() const { return m_available; }

private:
    static const std::string* CompiledFolder() {
        static TempDir dir;
        static const bool built = [] {
            const std::string target = dir.File("pt_BR.UTF-8");
            const std::string command = "localedef -i pt_BR -f UTF-8 '" + target + "' >/dev/null 2>&1";
            (void)std::system(command.c_str());
            struct stat info {};
            return ::stat((target + "/LC_NUMERIC").c_str(), &info) == 0;
        }();
        return built ? &dir.Path() : nullptr;
    }

    std::unique_ptr<std::string> m_previous;
    bool m_available = false;
};
