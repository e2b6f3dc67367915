#include "platform/win32/config/WinDialogs.h"

#include "platform/win32/LogFont.h"
#include "platform/win32/TextCodePage.h"

#include <commdlg.h>
#include <shlobj.h>
// commdlg.h renames these to their ANSI or wide entry points; the interface's members keep their names.
#undef ChooseFont
#undef ChooseColor

#include <algorithm>
#include <memory>

namespace qor::platform::win32 {

namespace {

// "name\0pattern\0...\0\0", as the file dialogs take their filters.
std::wstring FilterList(const std::vector<FileFilter>& filters)
{
    std::wstring list;
    for (const FileFilter& filter : filters) {
        list += WideFromUtf8(filter.name);
        list.push_back(L'\0');
        list += WideFromUtf8(filter.pattern);
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

std::wstring WindowsFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

struct ItemListFree {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

} // namespace

WinDialogs::WinDialogs(HWND owner)
    : m_owner(owner)
{
    m_customColors.fill(RGB(255, 255, 255));
}

HWND WinDialogs::Parent() const
{
    HWND active = GetActiveWindow();
    return active ? active : m_owner;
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
    MessageBoxW(Parent(), WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(), style);
}

std::optional<std::string> WinDialogs::ChooseFile(const FileRequest& request)
{
    const std::wstring filters = FilterList(request.filters);
    const std::wstring title = WideFromUtf8(request.title);
    const std::wstring extension = WideFromUtf8(request.defaultExtension);
    // The playlist dialogs open in the Windows folder until a folder has been remembered.
    const std::wstring folder = request.initialDirectory.empty() ? WindowsFolder() : WideFromUtf8(request.initialDirectory);
    // Room for a long path: a name cut at the buffer's end would name another file.
    std::wstring path(32768, L'\0');

    OPENFILENAMEW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Parent();
    dialog.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = DWORD(path.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // A file to load need not exist yet (its reader says what is wrong with it); its folder must.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST
        | (request.save ? OFN_OVERWRITEPROMPT : 0);
    const BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen)
        return std::nullopt;
    path.resize(wcsnlen(path.c_str(), path.size()));
    return Utf8FromWide(path);
}

std::optional<std::string> WinDialogs::ChooseFolder(std::string_view title)
{
    const std::wstring wideTitle = WideFromUtf8(title);
    BROWSEINFOW browse {};
    browse.hwndOwner = Parent();
    browse.lpszTitle = wideTitle.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    std::unique_ptr<ITEMIDLIST, ItemListFree> chosen(SHBrowseForFolderW(&browse));
    if (!chosen)
        return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    // A place that is no folder of the file system (a printer, the network) has no path.
    if (!SHGetPathFromIDListW(chosen.get(), path))
        return std::nullopt;
    return Utf8FromWide(path);
}

bool WinDialogs::ChooseFont(FontChoice& font)
{
    LOGFONTW logFont = LogFontOf(font);
    CHOOSEFONTW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Parent();
    dialog.lpLogFont = &logFont;
    // Effects for the underline the band can draw; the colour it shows is the page's own.
    dialog.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    if (!ChooseFontW(&dialog))
        return false;
    font = FontSpecOf(logFont);
    return true;
}

bool WinDialogs::ChooseColor(uint32_t& colorRef)
{
    CHOOSECOLORW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Parent();
    dialog.rgbResult = colorRef & 0xFFFFFF;
    dialog.lpCustColors = m_customColors.data();
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&dialog))
        return false;
    colorRef = dialog.rgbResult;
    return true;
}

// The configuration's dialogs and sheet are not drawn on Windows yet: they end as if cancelled.
int WinDialogs::RunModal(DialogLogic&) { return IDCANCEL; }
int WinDialogs::RunSheet(SheetLogic&) { return IDCANCEL; }
void WinDialogs::Beep() { MessageBeep(MB_OK); }

int WinDialogs::MonitorCount() const { return GetSystemMetrics(SM_CMONITORS); }

} // namespace qor::platform::win32
