#pragma once

#include "platform/Dialogs.h"
#include "platform/win32/config/GdiObject.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace qor::platform::win32 {

// Binds one dialog or property page window, created from the program's compiled template, to its
// logic: the controls show the DialogControls state, and what the user does to them reaches the
// logic as the User* calls. The view's own updates never come back to the logic as the user's.
class WinDialogView final : public DialogControls::Observer {
public:
    WinDialogView(DialogLogic& logic, HWND dialog);
    ~WinDialogView() override;
    WinDialogView(const WinDialogView&) = delete;
    WinDialogView& operator=(const WinDialogView&) = delete;

    HWND Window() const { return m_dialog; }
    DialogLogic& Logic() const { return m_logic; }
    // Runs after each user action the logic has handled (the owner closes a dialog that ended).
    void SetAfterAction(std::function<void()> afterAction) { m_afterAction = std::move(afterAction); }

    // The dialog procedure's share: true when the message was the view's, with its result.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    // A dialog procedure's answer for the message: FALSE when the view left it to the system; a
    // result other than a colour's brush goes where the system reads it (DWLP_MSGRESULT).
    INT_PTR DialogProcResult(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs `action` as the user's (the logic may open message boxes meanwhile), then the
    // after-action step.
    void Relay(const std::function<void()>& action);
    // True while a user action is in the logic's hands.
    bool Relaying() const { return m_relaying > 0; }

    void ControlChanged(int id) override;
    void FocusChanged(int id) override;

private:
    void Show(int id);
    void ShowList(int id, HWND list);
    void OnCommand(int id, int code, HWND control);
    bool OnNotify(const NMHDR& header, INT_PTR& result);
    HBRUSH OnColorStatic(HDC dc, HWND control);
    bool IsLink(int id) const;
    // A link's entry in the tooltip window, which knows the link by its window.
    TOOLINFOW ToolOf(HWND control) const;
    // The tooltip a link shows while the pointer rests on it.
    void SetTip(HWND control, const std::string& text);
    bool IsSwatch(int id) const;

    static LRESULT CALLBACK LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);
    static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

    DialogLogic& m_logic;
    DialogControls& m_controls;
    HWND m_dialog;
    std::function<void()> m_afterAction;
    int m_updating = 0; // >0 while the view itself changes controls
    int m_relaying = 0;
    GdiObject<HFONT> m_underlined;                // the dialog's font underlined, for links
    std::map<int, GdiObject<HBRUSH>> m_swatchBrushes; // each swatch's colour
    std::map<int, bool> m_hovering;                // links the pointer is over
    struct WindowDestroyer {
        void operator()(HWND window) const { DestroyWindow(window); }
    };
    std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer> m_tips; // the links' tooltips
};

} // namespace qor::platform::win32
