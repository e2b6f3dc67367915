/*
 * Converts between UTF-8 and the system's UTF-16 by asking the system for the converted length
 * first, then converting into a string of exactly that size.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

namespace qor::platform::win32 {

namespace {

std::wstring Widen(UINT codePage, std::string_view text)
{
    // The conversion call fails on a zero length, so empty input answers empty before reaching it.
    if (text.empty())
        return {};
    int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    // A failed size query answers an empty string, never a partial one.
    if (length <= 0)
        return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

} // namespace

std::wstring WideFromUtf8(std::string_view text)
{
    return Widen(CP_UTF8, text);
}

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

} // namespace qor::platform::win32
