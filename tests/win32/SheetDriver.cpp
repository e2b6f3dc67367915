/*
 * Drives a property sheet that another thread shows, and reads window texts and registry values
 * for the tests. Every message goes through Send, which times out after 30 seconds, and every wait
 * polls a condition through WaitUntil. WaitForSheet must succeed first, because it fills m_sheet
 * and m_thread, which the page, control, tooltip and message-box lookups all use. PressButton
 * posts its message and Type sends from a detached thread, so a modal box the sheet opens does not
 * stall the driver.
 */
#include "SheetDriver.h"

#include <commctrl.h>

#include <thread>

namespace qor::test {

namespace {

constexpr wchar_t kSheetTitle[] = L"Qorvane Screen Saver";
constexpr std::chrono::seconds kMessageTimeout { 30 };

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    // If the call fails or times out, result stays 0, so callers see 0 or a null handle.
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, UINT(std::chrono::milliseconds(kMessageTimeout).count()), &result);
    return LRESULT(result);
}

struct ThreadSearch {
    const std::function<bool(HWND)>* accept;
    HWND found;
};

// Returning FALSE stops the enumeration at the first visible window that the predicate accepts.
// ThreadSearch carries the predicate in and the window out.
BOOL CALLBACK AcceptWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<ThreadSearch*>(data);
    if (IsWindowVisible(window) && (*search->accept)(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::wstring WindowText(HWND window)
{
    // The buffer is zeroed first, so a failed send yields an empty string. Text is capped at 2047
    // characters plus the terminator.
    wchar_t text[2048] = {};
    Send(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return text;
}

bool SheetDriver::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    // The condition is tested every 50 ms and is always tested once, so a condition that already
    // holds returns true at once.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool SheetDriver::WaitForSheet()
{
    bool found = WaitUntil([&] {
        // m_sheet is refreshed on every poll. The sheet counts as ready only when it is visible
        // and has a current page.
        m_sheet = FindWindowW(nullptr, kSheetTitle);
        return m_sheet && IsWindowVisible(m_sheet) && PropSheet_GetCurrentPageHwnd(m_sheet);
    });
    if (found)
        m_thread = GetWindowThreadProcessId(m_sheet, nullptr);
    return found;
}

HWND SheetDriver::CurrentPage() const
{
    return HWND(Send(m_sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

int SheetDriver::CurrentIndex() const
{
    return int(Send(m_sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(CurrentPage()), 0));
}

HWND SheetDriver::ShowPage(int index)
{
    Send(m_sheet, PSM_SETCURSEL, WPARAM(index), 0);
    return CurrentPage();
}

HWND SheetDriver::Control(int id) const
{
    return GetDlgItem(CurrentPage(), id);
}

void SheetDriver::Type(int id, const std::wstring& text)
{
    // WM_SETTEXT carries a pointer and cannot be posted: a thread of its own sends it, so that a
    // message box the sheet answers with does not hold the driver.
    HWND edit = Control(id);
    // Into the edit first, as a user clicks there before typing.
    Focus(id);
    // The lambda copies both the handle and the string, so the text outlives this call. The wait
    // ends once the edit shows the text or a message box appears, and otherwise at the patience
    // limit.
    std::thread([edit, text] { Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }).detach();
    WaitUntil([&] { return WindowText(edit) == text || MessageBoxShown(); });
}

void SheetDriver::Click(int id)
{
    Send(Control(id), BM_CLICK, 0, 0);
}

void SheetDriver::Focus(int id)
{
    Send(CurrentPage(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(id)), TRUE);
}

void SheetDriver::PressButton(int button)
{
    PostMessageW(m_sheet, PSM_PRESSBUTTON, WPARAM(button), 0);
}

std::wstring SheetDriver::TooltipOf(int id) const
{
    HWND control = Control(id);
    // Every tooltip window of the sheet's thread is asked: only the one that holds the tool answers.
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, TOOLTIPS_CLASSW, nullptr)) != nullptr;) {
        if (GetWindowThreadProcessId(window, nullptr) != m_thread)
            continue;
        wchar_t text[512] = {};
        TOOLINFOW tool {};
        tool.cbSize = sizeof tool;
        // A tool is keyed by a window and an id: here the control's parent and the control's own
        // handle.
        tool.hwnd = GetParent(control);
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = text;
        SendMessageW(window, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
        // An empty first character means this tooltip window has no such tool, so the next one is
        // tried.
        if (text[0])
            return text;
    }
    return {};
}

HWND SheetDriver::FindThreadWindow(const std::function<bool(HWND)>& accept) const
{
    ThreadSearch search { &accept, nullptr };
    EnumThreadWindows(m_thread, &AcceptWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND SheetDriver::WaitForWindow(const std::wstring& title)
{
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindThreadWindow([&](HWND w) { return w != m_sheet && WindowText(w) == title; })) != nullptr; });
    return found;
}

HWND SheetDriver::MessageBoxShown() const
{
    // A message box is a dialog whose text is its static control 0xFFFF.
    return FindThreadWindow([&](HWND w) { return w != m_sheet && GetDlgItem(w, 0xFFFF) != nullptr; });
}

std::wstring SheetDriver::TakeMessageBox()
{
    HWND box = nullptr;
    WaitUntil([&] { return (box = MessageBoxShown()) != nullptr; });
    if (!box)
        return {};
    // The text is read before the box closes. IDOK is posted, so the box's own loop closes it, and
    // the wait confirms that it is gone.
    std::wstring text = WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitUntil([&] { return !IsWindow(box); });
    return text;
}

bool SheetDriver::WaitForClose()
{
    return WaitUntil([&] { return !IsWindow(m_sheet); });
}

void SheetDriver::CloseAll()
{
    // Owned windows are cancelled one at a time until none remain. One that outlasts 10 s ends the
    // loop, so cleanup cannot spin forever.
    while (HWND box = FindThreadWindow([&](HWND w) { return w != m_sheet && GetWindow(w, GW_OWNER) != nullptr; })) {
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        if (!WaitUntil([&] { return !IsWindow(box); }, std::chrono::seconds(10)))
            break;
    }
    // The sheet is cancelled only after its owned windows, so that the thread showing it can
    // return.
    if (m_sheet && IsWindow(m_sheet)) {
        PressButton(PSBTN_CANCEL);
        WaitForClose();
    }
}

RegistryValues ReadValues(HKEY root, const std::wstring& key)
{
    RegistryValues values;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = DWORD(std::size(name));
        DWORD type = 0;
        // Each value is read into a fresh 64 KiB buffer and trimmed to the size returned. The loop
        // ends at the first index that does not report success, normally when no values remain.
        std::vector<BYTE> data(65536);
        DWORD size = DWORD(data.size());
        if (RegEnumValueW(opened, index, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        data.resize(size);
        values[std::wstring(name, nameLength)] = { type, data };
    }
    RegCloseKey(opened);
    return values;
}

} // namespace qor::test
