/*
 * Wraps the system's message box and its file, folder, font and colour pickers behind the Dialogs
 * interface, and runs the program's modal dialogs and sheets. RunModal hands DialogBoxParamW a
 * ModalRun that lives on its own stack. ModalProc stores that run in DWLP_USER at WM_INITDIALOG,
 * builds the WinDialogView there, and gives it an after-action that ends the dialog once the logic
 * has an end result. At WM_DESTROY the view goes first, then the window leaves the open list and
 * the pointer is cleared.
 */
#include "platform/win32/config/WinDialogs.h"

#include "platform/win32/LogFont.h"
#include "platform/win32/WideText.h"
#include "platform/win32/config/WinDialogView.h"
#include "platform/win32/config/WinSheet.h"

#include <commdlg.h>
#include <shlobj.h>
// commdlg.h renames ChooseFont and ChooseColor to their ANSI or wide entry points, as windows.h
// does MessageBox; the interface's members keep their names.
#undef ChooseFont
#undef ChooseColor

#include <algorithm>
#include <memory>

namespace qor::platform::win32 {

namespace {

// One modal dialog's run: its logic, and its view while the window exists.
struct ModalRun {
    // A back-pointer the procedure uses to record the window as opened and closed.
    WinDialogs* dialogs = nullptr;
    DialogLogic* logic = nullptr;
    // Made at WM_INITDIALOG and released at WM_DESTROY, while the controls still exist.
    std::unique_ptr<WinDialogView> view;
};

} // namespace

WinDialogs::WinDialogs(HWND owner)
    : m_owner(owner)
{
}

void WinDialogs::Closed(HWND window)
{
    // Erases every entry for the window; an unknown window leaves the list as it is.
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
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
    // OK is the only button, so the answer is not read.
    MessageBoxW(Parent(), WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(), style);
}

std::optional<std::string> WinDialogs::ChooseFile(const FileRequest& request)
{
    std::wstring filter;
    for (const FileFilter& each : request.filters) {
        // Each filter adds a name and a pattern, each ended by a null, and the final null ends the
        // list; for example, Text with *.txt gives "Text\0*.txt\0\0".
        filter += WideFromUtf8(each.name) + L'\0' + WideFromUtf8(each.pattern) + L'\0';
    }
    filter += L'\0';
    std::wstring title = WideFromUtf8(request.title);
    std::wstring extension = WideFromUtf8(request.defaultExtension);
    std::wstring folder = WideFromUtf8(request.initialDirectory);
    // An empty start folder falls back to the Windows directory.
    if (folder.empty()) {
        wchar_t windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        folder = windows;
    }
    std::vector<wchar_t> file(512, L'\0'); // names of up to 511 characters
    OPENFILENAMEW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Parent();
    dialog.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // A file to load need not exist yet (its reader says what is wrong with it); its folder must.
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR
        | (request.save ? OFN_OVERWRITEPROMPT : 0);
    // Cancelling, or a failure such as a name too long for the buffer, gives no result.
    if (!(request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)))
        return std::nullopt;
    return Utf8FromWide(file.data());
}

std::optional<std::string> WinDialogs::ChooseFolder(std::string_view title)
{
    std::wstring wideTitle = WideFromUtf8(title);
    BROWSEINFOW browse {};
    browse.hwndOwner = Parent();
    browse.lpszTitle = wideTitle.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // Only file system folders can be chosen; the returned item list is the caller's to free,
    // which happens right after the path is read.
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen)
        return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    bool found = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    // An item with no file system path gives no result.
    if (!found)
        return std::nullopt;
    return Utf8FromWide(path);
}

bool WinDialogs::ChooseFont(FontChoice& font)
{
    // The face name is a settings text, as the band's painter reads it.
    LOGFONTW description = LogFontOf(font);
    CHOOSEFONTW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Parent();
    dialog.lpLogFont = &description;
    // CF_INITTOLOGFONTSTRUCT opens the dialog on the current font, and CF_EFFECTS adds underline,
    // strikeout and colour; on cancel, font is left as it was.
    dialog.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    if (!::ChooseFontW(&dialog))
        return false;
    font = FontSpecOf(description);
    return true;
}

bool WinDialogs::ChooseColor(uint32_t& colorRef)
{
    CHOOSECOLORW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Parent();
    dialog.rgbResult = colorRef;
    // The custom colours live in this object, so the ones the user sets reappear in later calls;
    // CC_RGBINIT preselects colorRef, which is left as it was on cancel.
    dialog.lpCustColors = m_customColours.data();
    dialog.Flags = CC_RGBINIT | CC_ANYCOLOR;
    if (!::ChooseColorW(&dialog))
        return false;
    colorRef = dialog.rgbResult;
    return true;
}

int WinDialogs::RunModal(DialogLogic& logic)
{
    ModalRun run { this, &logic, nullptr };
    HINSTANCE module = GetModuleHandleW(nullptr);
    // The layout's id names the template as an integer resource, with its low 16 bits becoming the
    // pointer's value; for example, 101 names template 101.
    auto name = reinterpret_cast<const wchar_t*>(uintptr_t(uint16_t(logic.Layout().id)));
    DialogBoxParamW(module, name, Parent(), &WinDialogs::ModalProc, reinterpret_cast<LPARAM>(&run));
    // A template the system could not make into a window ends the dialog as cancelled.
    if (logic.EndResult() == 0)
        logic.OnCancel();
    return logic.EndResult();
}

INT_PTR CALLBACK WinDialogs::ModalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* run = reinterpret_cast<ModalRun*>(lParam);
        // Stored before anything else so that later messages find the run; messages that come
        // before WM_INITDIALOG find none and go to the system.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        run->dialogs->Opened(window);
        SetWindowTextW(window, WideFromUtf8(run->logic->Layout().caption).c_str());
        run->view = std::make_unique<WinDialogView>(*run->logic, window);
        DialogLogic* logic = run->logic;
        auto endIfDone = [window, logic] {
            if (logic->EndResult() != 0)
                EndDialog(window, logic->EndResult());
        };
        run->view->SetAfterAction(endIfDone);
        // Relayed so that an end result set during initialisation ends the dialog at once through
        // the after-action.
        run->view->Relay([logic] { logic->OnInitDialog(); });
        return TRUE;
    }
    auto* run = reinterpret_cast<ModalRun*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!run)
        return FALSE;
    if (message == WM_DESTROY) {
        // The dialog receives WM_DESTROY before its controls are destroyed, so the view's
        // destructor can still unhook them.
        run->view.reset();
        run->dialogs->Closed(window);
        // Cleared because the run lives on RunModal's stack; later messages then fall to the
        // system.
        SetWindowLongPtrW(window, DWLP_USER, 0);
        return FALSE;
    }
    return run->view ? run->view->DialogProcResult(message, wParam, lParam) : FALSE;
}

int WinDialogs::RunSheet(SheetLogic& sheet)
{
    // The sheet window runs to its end within this call, and its result is returned.
    WinSheet window(*this, sheet, Parent());
    return window.Run();
}

void WinDialogs::Beep() { MessageBeep(MB_OK); }

// Counts the display monitors attached to the desktop.
int WinDialogs::MonitorCount() const { return GetSystemMetrics(SM_CMONITORS); }

} // namespace qor::platform::win32
