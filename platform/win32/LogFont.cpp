/*
 * Converts between the settings' font description and LOGFONTW, keeping face name, height, weight,
 * italic and underline.
 */
#include "platform/win32/LogFont.h"

#include "platform/win32/WideText.h"

#include <cwchar>
#include <string>

namespace qor::platform::win32 {

LOGFONTW LogFontOf(const FontSpec& font)
{
    LOGFONTW logFont {};
    logFont.lfHeight = font.height;
    logFont.lfWeight = font.weight;
    logFont.lfItalic = font.italic ? TRUE : FALSE;
    logFont.lfUnderline = font.underline ? TRUE : FALSE;
    logFont.lfCharSet = DEFAULT_CHARSET;
    // A longer name is cut where the system's field ends, always terminated.
    const std::wstring face = WideFromUtf8(font.faceName);
    // At most LF_FACESIZE - 1 characters go into the zeroed field, so its last one stays the
    // terminator.
    face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
    return logFont;
}

FontSpec FontSpecOf(const LOGFONTW& font)
{
    // wcsnlen stops at the field's end when no zero is found.
    return {
        .faceName = Utf8FromWide(std::wstring_view(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE))),
        .height = font.lfHeight,
        .weight = font.lfWeight,
        .italic = font.lfItalic != 0,
        .underline = font.lfUnderline != 0,
    };
}

} // namespace qor::platform::win32
