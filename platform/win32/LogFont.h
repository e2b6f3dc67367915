#pragma once

#include "platform/TextPainter.h"

#include <windows.h>

namespace qor::platform::win32 {

// The system's description of a font as the settings keep it; the fields the settings do not hold
// are the system's defaults.
LOGFONTW LogFontOf(const FontSpec& font);
// The settings' fields of a font the system describes.
FontSpec FontSpecOf(const LOGFONTW& font);

} // namespace qor::platform::win32
