#pragma once

#include "platform/Dialogs.h"
#include "platform/win32/config/GdiObject.h"
#include "platform/win32/config/WinDialogView.h"

#include <windows.h>
#include <prsht.h>

#include <array>
#include <memory>
#include <vector>

namespace qor::platform::win32 {

// The configuration sheet as the system's property sheet of the pages' compiled templates: the
// tabs, OK, Cancel, Apply and Help, and below them the Preview button, the two "Configuration
// for:" labels and the banner. Messages other processes send to its window reach the logic.
class WinDialogs;

class WinSheet final : public SheetLogic::Observer {
public:
    WinSheet(WinDialogs& dialogs, SheetLogic& sheet, HWND owner);
    ~WinSheet() override;
    WinSheet(const WinSheet&) = delete;
    WinSheet& operator=(const WinSheet&) = delete;

    // Shows the sheet modally until it closes; the logic's end result.
    int Run();

    void PagesChanged() override;
    void ActivePageChanged() override;
    void ButtonsChanged() override;

private:
    struct Page {
        WinSheet* sheet = nullptr;
        DialogLogic* logic = nullptr;
        HWND window = nullptr;
        std::unique_ptr<WinDialogView> view;
    };

    HPROPSHEETPAGE MakePage(DialogLogic& logic);
    void PageCreated(Page& page, HWND window);
    void SetUp(HWND window);
    LRESULT OnPageNotify(Page& page, const NMHDR& header);
    void Act(Page* page, const std::function<void()>& action);
    void CloseIfEnded();
    void SyncPages();
    int IndexOf(const DialogLogic* logic);
    void DrawBanner(const DRAWITEMSTRUCT& item);

    static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);
    static LRESULT CALLBACK BannerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

    WinDialogs& m_dialogs;
    SheetLogic& m_sheet;
    HWND m_owner;
    HWND m_window = nullptr;
    HWND m_configFor = nullptr;
    HWND m_configUser = nullptr;
    HWND m_banner = nullptr;
    std::vector<std::unique_ptr<Page>> m_pages; // in the sheet's order
    bool m_closing = false;
    int m_syncing = 0;
    bool m_syncPosted = false;
    bool m_bannerHot = false;
    std::array<GdiObject<HBITMAP>, 4> m_bannerPictures; // normal, selected, focused, disabled
};

} // namespace qor::platform::win32
