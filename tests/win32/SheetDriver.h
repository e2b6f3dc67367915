#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qor::test {

// Drives a configuration sheet that another thread of this process shows, as a user would: with the
// messages that the system's controls send and take. Every wait has a generous limit, so a sheet
// that never answers fails the test instead of hanging it.
class SheetDriver {
public:
    static constexpr std::chrono::seconds kPatience { 60 };

    // Waits for the top-level window titled "Qorvane Screen Saver".
    bool WaitForSheet();
    HWND Sheet() const { return m_sheet; }
    // Makes a tab the one in front (PSM_SETCURSEL); its page's window.
    HWND ShowPage(int index);
    HWND CurrentPage() const;
    int CurrentIndex() const;
    HWND Control(int id) const;

    // Sets an edit's text, which the edit reports as the user's change; does not wait for
    // the sheet, which may answer with a message box.
    void Type(int id, const std::wstring& text);
    void Click(int id);
    // Gives a control of the page in front the keyboard focus.
    void Focus(int id);
    // Presses OK, Cancel or Apply (PSBTN_*) without waiting.
    void PressButton(int button);
    // The text of the next message box the sheet's thread shows, which is then closed; empty when
    // none showed in time.
    std::wstring TakeMessageBox();
    HWND MessageBoxShown() const;
    // What a control of the page in front shows while the pointer rests on it; empty for nothing.
    std::wstring TooltipOf(int id) const;
    // A top-level window of the sheet's thread with this title.
    HWND WaitForWindow(const std::wstring& title);
    bool WaitForClose();
    // Closes whatever is still open, so that the thread showing the sheet returns.
    void CloseAll();

    static bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);

private:
    HWND FindThreadWindow(const std::function<bool(HWND)>& accept) const;

    HWND m_sheet = nullptr;
    DWORD m_thread = 0;
};

// The values of a registry key: name to type and bytes.
using RegistryValues = std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>>;
RegistryValues ReadValues(HKEY root, const std::wstring& key);
std::wstring WindowText(HWND window);

} // namespace qor::test
