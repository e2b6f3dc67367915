#pragma once

#include "platform/Dialogs.h"

#include <windows.h>
// windows.h renames MessageBox to its ANSI or wide entry point; the interface's member keeps its name.
#undef MessageBox

#include <array>
#include <vector>

namespace qor::platform::win32 {

// The desktop's dialogs on Win32: message boxes, the common dialogs, and the configuration's
// dialogs and property sheet built from the resource script's templates.
class WinDialogs final : public Dialogs {
public:
    explicit WinDialogs(HWND owner = nullptr);

    void MessageBox(std::string_view text, std::string_view title, MessageIcon icon) override;
    std::optional<std::string> ChooseFile(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(std::string_view title) override;
    bool ChooseFont(FontChoice& font) override;
    bool ChooseColor(uint32_t& colorRef) override;
    int RunModal(DialogLogic& dialog) override;
    int RunSheet(SheetLogic& sheet) override;
    void Beep() override;

    int MonitorCount() const;

private:
    friend class WinSheet;
    // The window dialogs and message boxes open over: the innermost one open, else the owner.
    HWND Parent() const { return m_windows.empty() ? m_owner : m_windows.back(); }
    void Opened(HWND window) { m_windows.push_back(window); }
    void Closed(HWND window);

    static INT_PTR CALLBACK ModalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_owner;
    std::vector<HWND> m_windows; // the modal windows open, innermost last
    std::array<COLORREF, 16> m_customColours {}; // the colour dialog's own colours, for this run
};

} // namespace qor::platform::win32
