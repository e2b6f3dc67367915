#include "platform/Locale.h"

#include <array>
#include <clocale>
#include <locale.h>
#include <mutex>
#include <string>
#include <time.h>

namespace qor::platform {

namespace {

struct LanguageLocale {
    std::string_view language;
    const char* name;
};

// UTF-8 locales, as the band draws UTF-8 text. scripts/install-deps generates them.
constexpr std::array kLanguages {
    LanguageLocale { "English", "en_US.UTF-8" },
    LanguageLocale { "French", "fr_FR.UTF-8" },
    LanguageLocale { "Dutch", "nl_NL.UTF-8" },
    LanguageLocale { "Italian", "it_IT.UTF-8" },
    LanguageLocale { "Swedish", "sv_SE.UTF-8" },
    LanguageLocale { "German", "de_DE.UTF-8" },
    LanguageLocale { "Portuguese", "pt_PT.UTF-8" },
    LanguageLocale { "Spanish", "es_ES.UTF-8" },
};

// glibc spells "drop the leading zeros" "%-" where the pattern says "%#".
std::string ToGlibcPattern(std::string_view pattern)
{
    std::string out(pattern);
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] != '%')
            continue;
        if (out[i + 1] == '#')
            out[i + 1] = '-';
        ++i; // skip the directive's next character, so "%%#" stays literal
    }
    return out;
}

class PosixLocale final : public Locale {
public:
    PosixLocale() { m_locales.fill(static_cast<locale_t>(nullptr)); }
    ~PosixLocale() override
    {
        for (locale_t l : m_locales)
            if (l)
                freelocale(l);
        if (m_c)
            freelocale(m_c);
    }
    PosixLocale(const PosixLocale&) = delete;
    PosixLocale& operator=(const PosixLocale&) = delete;

    std::tm LocalTime(int64_t time) const override
    {
        std::tm tm {};
        const time_t t = static_cast<time_t>(time);
        localtime_r(&t, &tm);
        return tm;
    }

    std::string FormatTime(std::string_view language, std::string_view pattern, const std::tm& time) const override
    {
        locale_t locale = Open(language);
        if (!locale)
            return {};
        const std::string glibcPattern = ToGlibcPattern(pattern);
        char buffer[512];
        const size_t n = strftime_l(buffer, sizeof buffer, glibcPattern.c_str(), &time, locale);
        return std::string(buffer, n);
    }

private:
    // Opened once per language and kept: opening a locale reads its data files, far too slow for
    // a marquee that formats every few milliseconds.
    locale_t Open(std::string_view language) const
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < kLanguages.size(); ++i) {
            if (kLanguages[i].language != language)
                continue;
            if (!m_locales[i])
                m_locales[i] = newlocale(LC_ALL_MASK, kLanguages[i].name, static_cast<locale_t>(nullptr));
            if (m_locales[i])
                return m_locales[i];
            break; // not installed: the C locale still gives a readable date
        }
        if (!m_c)
            m_c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return m_c;
    }

    mutable std::mutex m_mutex;
    mutable std::array<locale_t, kLanguages.size()> m_locales {};
    mutable locale_t m_c = static_cast<locale_t>(nullptr);
};

} // namespace

std::unique_ptr<Locale> CreateSystemLocale()
{
    return std::make_unique<PosixLocale>();
}

} // namespace qor::platform
