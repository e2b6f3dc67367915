/*
 * Formats times by strftime-style patterns in one of a few languages. Day and month names and the
 * %c, %x and %X forms come from that language's Windows locale through GetDateFormatW and
 * GetTimeFormatW, while numbers are written directly. FormatTime converts the tm once to a
 * SYSTEMTIME, then walks the pattern and hands each directive to Directive.
 */
#include "platform/Locale.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <array>
#include <time.h>

namespace qor::platform {

namespace {

struct LanguageLocale {
    std::string_view language;
    LCID id;
};

// Each language's own country, as the band's languages are meant.
constexpr std::array kLanguages {
    LanguageLocale { "English", MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT) },
    LanguageLocale { "French", MAKELCID(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), SORT_DEFAULT) },
    LanguageLocale { "Dutch", MAKELCID(MAKELANGID(LANG_DUTCH, SUBLANG_DUTCH), SORT_DEFAULT) },
    LanguageLocale { "Italian", MAKELCID(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), SORT_DEFAULT) },
    LanguageLocale { "Swedish", MAKELCID(MAKELANGID(LANG_SWEDISH, SUBLANG_SWEDISH), SORT_DEFAULT) },
    LanguageLocale { "German", MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT) },
    LanguageLocale { "Portuguese", MAKELCID(MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE), SORT_DEFAULT) },
    LanguageLocale { "Spanish", MAKELCID(MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN), SORT_DEFAULT) },
};

// A name not in the table, matched exactly and case-sensitively, gives the invariant locale.
LCID LanguageId(std::string_view language)
{
    for (const LanguageLocale& entry : kLanguages) {
        if (entry.language == language)
            return entry.id;
    }
    // The C locale's names are the invariant locale's: English.
    return LOCALE_INVARIANT;
}

SYSTEMTIME SystemTimeOf(const std::tm& time)
{
    SYSTEMTIME st {};
    // tm counts years from 1900 and months from 0, SYSTEMTIME from 0 and 1; milliseconds stay 0.
    st.wYear = WORD(time.tm_year + 1900);
    st.wMonth = WORD(time.tm_mon + 1);
    st.wDayOfWeek = WORD(time.tm_wday);
    st.wDay = WORD(time.tm_mday);
    st.wHour = WORD(time.tm_hour);
    st.wMinute = WORD(time.tm_min);
    st.wSecond = WORD(time.tm_sec);
    return st;
}

std::string DatePart(LCID id, DWORD flags, const wchar_t* picture, const SYSTEMTIME& st)
{
    wchar_t buffer[256];
    int length = GetDateFormatW(id, flags, &st, picture, buffer, 256);
    // The returned length counts the terminating zero, so 1 is empty text and 0 a failure; both
    // give an empty string.
    return length > 1 ? win32::Utf8FromWide(std::wstring_view(buffer, size_t(length - 1))) : std::string();
}

std::string TimePart(LCID id, DWORD flags, const wchar_t* picture, const SYSTEMTIME& st)
{
    wchar_t buffer[256];
    int length = GetTimeFormatW(id, flags, &st, picture, buffer, 256);
    return length > 1 ? win32::Utf8FromWide(std::wstring_view(buffer, size_t(length - 1))) : std::string();
}

std::string Number(int value, int width, bool keepZeros)
{
    std::string text = std::to_string(value);
    // Zeros fill up to the width only: 7 with width 2 is "07", while 123 with width 2 stays "123".
    if (keepZeros && int(text.size()) < width)
        text.insert(0, size_t(width) - text.size(), '0');
    return text;
}

// One strftime directive in the language; "%#" drops leading zeros of numbers and asks for the
// long form of %c and %x, as the Windows C runtime reads it.
std::string Directive(char letter, bool alternate, LCID id, const std::tm& time, const SYSTEMTIME& st)
{
    // zeros is false under "#", and the numeric cases pass it on as padding or not.
    const bool zeros = !alternate;
    switch (letter) {
    case 'a': return DatePart(id, 0, L"ddd", st);
    case 'A': return DatePart(id, 0, L"dddd", st);
    case 'b':
    case 'h': return DatePart(id, 0, L"MMM", st);
    case 'B': return DatePart(id, 0, L"MMMM", st);
    case 'c':
        // %c is the date and the time joined by one space; "#" asks for the long date.
        return DatePart(id, alternate ? DATE_LONGDATE : DATE_SHORTDATE, nullptr, st) + " " + TimePart(id, 0, nullptr, st);
    case 'x': return DatePart(id, alternate ? DATE_LONGDATE : DATE_SHORTDATE, nullptr, st);
    case 'X': return TimePart(id, 0, nullptr, st);
    case 'p': return TimePart(id, 0, L"tt", st);
    case 'd': return Number(time.tm_mday, 2, zeros);
    // %e never pads, even without "#".
    case 'e': return Number(time.tm_mday, 2, false);
    case 'm': return Number(time.tm_mon + 1, 2, zeros);
    case 'y': return Number(time.tm_year % 100, 2, zeros);
    case 'Y': return Number(time.tm_year + 1900, 4, false);
    case 'H': return Number(time.tm_hour, 2, zeros);
    // Hour 0 and hour 12 show as 12, hour 13 as 01, or as 1 under "%#I".
    case 'I': return Number(time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12, 2, zeros);
    case 'M': return Number(time.tm_min, 2, zeros);
    case 'S': return Number(time.tm_sec, 2, zeros);
    case 'j': return Number(time.tm_yday + 1, 3, zeros);
    case 'w': return Number(time.tm_wday, 1, false);
    case 'n': return "\n";
    case 't': return "\t";
    case '%': return "%";
    // An unknown directive is copied back as written, "#" included.
    default: return std::string("%") + (alternate ? "#" : "") + letter;
    }
}

class WinLocale final : public Locale {
public:
    std::tm LocalTime(int64_t time) const override
    {
        std::tm tm {};
        const __time64_t t = time;
        // The time is seconds since the epoch, widened to the 64-bit type the runtime takes.
        _localtime64_s(&tm, &t);
        return tm;
    }

    std::string FormatTime(std::string_view language, std::string_view pattern, const std::tm& time) const override
    {
        const LCID id = LanguageId(language);
        const SYSTEMTIME st = SystemTimeOf(time);
        std::string out;
        for (size_t i = 0; i < pattern.size(); ++i) {
            // A '%' at the very end is copied as text.
            if (pattern[i] != '%' || i + 1 == pattern.size()) {
                out.push_back(pattern[i]);
                continue;
            }
            bool alternate = pattern[i + 1] == '#';
            size_t letter = i + (alternate ? 2 : 1);
            // A trailing "%#" without a letter is copied as it is.
            if (letter >= pattern.size()) {
                out.append(pattern.substr(i));
                break;
            }
            out += Directive(pattern[letter], alternate, id, time, st);
            // i moves to the letter; the loop's ++i steps past it.
            i = letter;
        }
        return out;
    }
};

} // namespace

std::unique_ptr<Locale> CreateSystemLocale()
{
    // Each call gives a fresh locale object; it holds no state.
    return std::make_unique<WinLocale>();
}

} // namespace qor::platform
