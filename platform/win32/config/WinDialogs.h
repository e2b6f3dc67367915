#pragma once

#include "platform/Dialogs.h"

#include <windows.h>

#include <array>
// windows.h renames MessageBox to its ANSI or wide entry point; the interface's member keeps its name.
#undef MessageBox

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
    // The window a chooser belongs to: the thread's active window (the sheet or a dialog of it),
    // else the owner the program was given.
    HWND Parent() const;

    HWND m_owner;
    // The colour dialog's sixteen custom colours, kept from one opening to the next.
    std::array<COLORREF, 16> m_customColors;
};

} // namespace qor::platform::win32
