#include "platform/win32/config/WinDialogs.h"

#include "platform/win32/TextCodePage.h"
#include "platform/win32/config/WinDialogView.h"
#include "platform/win32/config/WinSheet.h"

#include <algorithm>
#include <memory>

namespace qor::platform::win32 {

namespace {

// One modal dialog's run: its logic, and its view while the window exists.
struct ModalRun {
    WinDialogs* dialogs = nullptr;
    DialogLogic* logic = nullptr;
    std::unique_ptr<WinDialogView> view;
};

} // namespace

WinDialogs::WinDialogs(HWND owner)
    : m_owner(owner)
{
}

void WinDialogs::Closed(HWND window)
{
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
    MessageBoxW(Parent(), WideFromCodePage(text).c_str(), WideFromCodePage(title).c_str(), style);
}

std::optional<std::string> WinDialogs::ChooseFile(const FileRequest&) { return std::nullopt; }
std::optional<std::string> WinDialogs::ChooseFolder(std::string_view) { return std::nullopt; }
bool WinDialogs::ChooseFont(FontChoice&) { return false; }
bool WinDialogs::ChooseColor(uint32_t&) { return false; }

int WinDialogs::RunModal(DialogLogic& logic)
{
    ModalRun run { this, &logic, nullptr };
    HINSTANCE module = GetModuleHandleW(nullptr);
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
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        run->dialogs->Opened(window);
        SetWindowTextW(window, WideFromCodePage(run->logic->Layout().caption).c_str());
        run->view = std::make_unique<WinDialogView>(*run->logic, window);
        DialogLogic* logic = run->logic;
        auto endIfDone = [window, logic] {
            if (logic->EndResult() != 0)
                EndDialog(window, logic->EndResult());
        };
        run->view->SetAfterAction(endIfDone);
        run->view->Relay([logic] { logic->OnInitDialog(); });
        return TRUE;
    }
    auto* run = reinterpret_cast<ModalRun*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!run)
        return FALSE;
    if (message == WM_DESTROY) {
        run->view.reset();
        run->dialogs->Closed(window);
        SetWindowLongPtrW(window, DWLP_USER, 0);
        return FALSE;
    }
    INT_PTR result = 0;
    if (!run->view || !run->view->HandleMessage(message, wParam, lParam, result))
        return FALSE;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        return result;
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

int WinDialogs::RunSheet(SheetLogic& sheet)
{
    WinSheet window(*this, sheet, Parent());
    return window.Run();
}

void WinDialogs::Beep() { MessageBeep(MB_OK); }

int WinDialogs::MonitorCount() const { return GetSystemMetrics(SM_CMONITORS); }

} // namespace qor::platform::win32
