#include "platform/win32/config/WinDialogs.h"

#include "platform/win32/TextCodePage.h"

namespace qor::platform::win32 {

// Only message boxes exist so far; the sheet and the choosers are still to be written, and until
// then they end as if the user had cancelled.

WinDialogs::WinDialogs(HWND owner)
    : m_owner(owner)
{
}

void WinDialogs::MessageBox(std::string_view text, std::string_view title, MessageIcon icon)
{
    UINT style = MB_OK;
    switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Error: style |= MB_ICONERROR; break;
    case MessageIcon::Warning: style |= MB_ICONWARNING; break;
    case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
    }
    MessageBoxW(m_owner, WideFromCodePage(text).c_str(), WideFromCodePage(title).c_str(), style);
}

std::optional<std::string> WinDialogs::ChooseFile(const FileRequest&) { return std::nullopt; }
std::optional<std::string> WinDialogs::ChooseFolder(std::string_view) { return std::nullopt; }
bool WinDialogs::ChooseFont(FontChoice&) { return false; }
bool WinDialogs::ChooseColor(uint32_t&) { return false; }
int WinDialogs::RunModal(DialogLogic&) { return IDCANCEL; }
int WinDialogs::RunSheet(SheetLogic&) { return IDCANCEL; }
void WinDialogs::Beep() { MessageBeep(MB_OK); }

int WinDialogs::MonitorCount() const { return GetSystemMetrics(SM_CMONITORS); }

} // namespace qor::platform::win32
