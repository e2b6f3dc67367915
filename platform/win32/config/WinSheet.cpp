/*
 * Builds the system property sheet from the SheetLogic's pages, runs it modally and keeps the
 * window and the logic in step. Run makes one system page per logic page through MakePage, whose
 * heap Page record PageProc recovers on WM_INITDIALOG; the first page created calls SetUp, which
 * subclasses the sheet window, makes it taller and adds the Preview button, two labels and the
 * banner. Page notifications reach the logic through OnPageNotify, and the logic's observer calls
 * post kSyncPages so that SyncPages rebuilds the tabs once the current message is handled.
 * m_closing stops further actions once closing has begun, and m_syncing mutes page activation
 * while pages are swapped.
 */
#include "platform/win32/config/WinSheet.h"

#include "platform/win32/WideText.h"
#include "platform/win32/config/WinDialogs.h"

#include <commctrl.h>

#include <algorithm>

namespace qor::platform::win32 {

namespace {

using Button = SheetLogic::Button;

// SheetProc tells the Preview button and the banner apart by these IDs in WM_COMMAND and
// WM_DRAWITEM.
constexpr int kPreviewId = 102;
constexpr int kLabelId = 65535;
constexpr int kBannerId = 999;
constexpr int kApplyId = 0x3021;
constexpr int kSheetIconId = 168;
// Pixels added to the frame's height in SetUp, leaving room below the tabs for the added controls.
constexpr int kExtraHeight = 30;
// The sheet and the banner share this ID; comctl32 keys a subclass by procedure and ID together,
// so the two subclasses stay separate.
constexpr UINT_PTR kSubclassId = 1;
// The pages and the tab in front follow the logic once the notification that changed them is over.
constexpr UINT kSyncPages = WM_APP + 1;
// Other processes' messages to the sheet: above the dialog manager's DM_* and below the
// property sheet's own PSM_* messages.
constexpr UINT kFirstRelayed = WM_USER + 3;
// Both ends are inclusive: SheetProc hands every message in the range to the logic.
constexpr UINT kLastRelayed = WM_USER + 100;

HINSTANCE Module()
{
    return GetModuleHandleW(nullptr);
}

// Puts the ID in the pointer's low word, as MAKEINTRESOURCEW does; an ID above 0xFFFF loses its
// high bits.
const wchar_t* ResourceName(int id)
{
    return reinterpret_cast<const wchar_t*>(uintptr_t(uint16_t(id)));
}

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, RECT place, int id)
{
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, int(place.left), int(place.top),
        int(place.right - place.left), int(place.bottom - place.top), parent,
        reinterpret_cast<HMENU>(intptr_t(id)), Module(), nullptr);
}

// A dialog procedure's return value only says whether it handled a message, so the answer to a
// notification goes in DWLP_MSGRESULT.
void SetResult(HWND window, LRESULT result)
{
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
}

} // namespace

// The bitmaps load in the order of m_bannerPictures; one that fails to load stays null and
// DrawBanner fills its place with the button face colour.
WinSheet::WinSheet(WinDialogs& dialogs, SheetLogic& sheet, HWND owner)
    : m_dialogs(dialogs)
    , m_sheet(sheet)
    , m_owner(owner)
{
    const wchar_t* pictures[] = { L"BITBUTD", L"BITBUTF", L"BITBUTU", L"BITBUTX" };
    for (size_t i = 0; i < m_bannerPictures.size(); ++i)
        m_bannerPictures[i].reset(LoadBitmapW(Module(), pictures[i]));
}

// Without this, a logic outliving the sheet could call back into a destroyed observer.
WinSheet::~WinSheet()
{
    m_sheet.SetObserver(nullptr);
}

// m_pages keeps the Page record only when the system made the page; otherwise the unique_ptr frees
// it on return. lParam carries the raw pointer to PageProc.
HPROPSHEETPAGE WinSheet::MakePage(DialogLogic& logic)
{
    auto page = std::make_unique<Page>();
    page->sheet = this;
    page->logic = &logic;
    PROPSHEETPAGEW made {};
    made.dwSize = sizeof made;
    made.dwFlags = PSP_DEFAULT | PSP_HASHELP;
    made.hInstance = Module();
    made.pszTemplate = ResourceName(logic.Layout().id);
    made.pfnDlgProc = &WinSheet::PageProc;
    made.lParam = reinterpret_cast<LPARAM>(page.get());
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&made);
    if (handle)
        m_pages.push_back(std::move(page));
    return handle;
}

// The observer is set only for the modal loop, so changes the logic makes while the sheet is open
// lead to SyncPages. With no page made, no sheet is shown; EndResult stays 0 and Cancel is
// pressed, so the caller gets the cancelled result.
int WinSheet::Run()
{
    INITCOMMONCONTROLSEX classes { sizeof classes, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES };
    InitCommonControlsEx(&classes);
    std::vector<HPROPSHEETPAGE> handles;
    for (DialogLogic* page : m_sheet.Pages()) {
        if (HPROPSHEETPAGE handle = MakePage(*page))
            handles.push_back(handle);
    }
    std::wstring title = WideFromUtf8(m_sheet.Title());
    PROPSHEETHEADERW header {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_USEHICON | PSH_HASHELP | PSH_NOCONTEXTHELP;
    header.hwndParent = m_owner;
    header.hInstance = Module();
    header.hIcon = LoadIconW(Module(), ResourceName(kSheetIconId));
    header.pszCaption = title.c_str();
    header.nPages = UINT(handles.size());
    // A negative ActivePage starts on the first tab.
    header.nStartPage = UINT(std::max(0, m_sheet.ActivePage()));
    header.phpage = handles.data();
    m_sheet.SetObserver(this);
    if (!handles.empty())
        PropertySheetW(&header);
    m_sheet.SetObserver(nullptr);
    // A sheet the system could not show, or closed some other way, ends as cancelled.
    if (m_sheet.EndResult() == 0)
        m_sheet.Press(Button::Cancel);
    return m_sheet.EndResult();
}

// Messages that come before WM_INITDIALOG find no Page and return FALSE. Notifications from the
// sheet frame are answered here; every other message goes to the page's view once it exists.
INT_PTR CALLBACK WinSheet::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* page = reinterpret_cast<Page*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
        page->sheet->PageCreated(*page, window);
        return TRUE;
    }
    auto* page = reinterpret_cast<Page*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!page)
        return FALSE;
    // Clearing DWLP_USER makes later messages, WM_NCDESTROY among them, return FALSE. The Page
    // record stays in m_pages until SyncPages removes it or the sheet is destroyed.
    if (message == WM_DESTROY) {
        page->view.reset();
        page->window = nullptr;
        SetWindowLongPtrW(window, DWLP_USER, 0);
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        // Only the frame's notifications: those from the page's own controls go to the view.
        if (header.hwndFrom == GetParent(window)) {
            SetResult(window, page->sheet->OnPageNotify(*page, header));
            return TRUE;
        }
    }
    return page->view ? page->view->DialogProcResult(message, wParam, lParam) : FALSE;
}

// The sheet window is first known here, as the parent of the first page to get WM_INITDIALOG, so
// SetUp runs once. After each action the view performs, CloseIfEnded checks whether the logic
// ended the sheet.
void WinSheet::PageCreated(Page& page, HWND window)
{
    if (!m_window)
        SetUp(GetParent(window));
    page.window = window;
    page.view = std::make_unique<WinDialogView>(*page.logic, window);
    page.view->SetAfterAction([this] { CloseIfEnded(); });
}

void WinSheet::SetUp(HWND window)
{
    m_window = window;
    // Registering the sheet with m_dialogs makes message boxes opened from its pages use it as
    // their parent.
    m_dialogs.Opened(window);
    SetWindowSubclass(window, &WinSheet::SheetProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);

    RECT frame {};
    GetWindowRect(window, &frame);
    // SWP_FRAMECHANGED applies the added system menu and minimize box along with the new size.
    SetWindowPos(window, nullptr, 0, 0, int(frame.right - frame.left), int(frame.bottom - frame.top) + kExtraHeight,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetDlgItemTextW(window, IDHELP, L"&Help");

    // Places below the tabs are measured from the enlarged frame's bottom, in client coordinates.
    GetWindowRect(window, &frame);
    POINT corner { frame.right, frame.bottom };
    ScreenToClient(window, &corner);
    // b lies below the client area's bottom. For b = 400 the Preview button spans y 334 to 357,
    // the first label 364 to 379 and the second 379 to 402, cut to the client bottom if that is
    // higher.
    LONG b = corner.y;
    // The added controls take the Cancel button's font to match the sheet's buttons.
    WPARAM font = WPARAM(SendDlgItemMessageW(window, IDCANCEL, WM_GETFONT, 0, 0));

    HWND preview = CreateChild(window, L"BUTTON", L"&Preview", WS_TABSTOP | BS_PUSHBUTTON, { 10, b - 66, 85, b - 43 }, kPreviewId);
    SendMessageW(preview, WM_SETFONT, font, FALSE);
    // The two labels' boxes end where the next begins and at the window's edge, so that neither
    // covers the other or reaches past the frame.
    RECT client {};
    GetClientRect(window, &client);
    m_configFor = CreateChild(window, L"STATIC", L"", SS_LEFT, { 10, b - 36, 170, b - 21 }, kLabelId);
    SendMessageW(m_configFor, WM_SETFONT, font, FALSE);
    // The user's name keeps the system font.
    m_configUser = CreateChild(window, L"STATIC", L"", SS_LEFT, { 10, b - 21, 170, std::min(b + 2, client.bottom) }, kLabelId);
    m_banner = CreateChild(window, L"BUTTON", L"", BS_OWNERDRAW, { 175, b - 30, 386, b - 8 }, kBannerId);
    // The banner subclass tracks hover in m_bannerHot, which DrawBanner reads.
    SetWindowSubclass(m_banner, &WinSheet::BannerProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    // Fills the labels and the Apply state now that the controls exist.
    ButtonsChanged();
}

// With no page or view, the action runs directly.
void WinSheet::Act(Page* page, const std::function<void()>& action)
{
    // Through the page's view, so that the focus a message box takes is not the user's leaving.
    if (page && page->view)
        page->view->Relay(action);
    else
        action();
}

LRESULT WinSheet::OnPageNotify(Page& page, const NMHDR& header)
{
    switch (header.code) {
    // While syncing, activations caused by adding and removing pages are ignored unless they bring
    // the logic's ActivePage to the front. When SelectPage returns false, one sync is posted
    // (m_syncPosted stops a second), and it sets the tab in front back to ActivePage.
    case PSN_SETACTIVE: {
        int index = IndexOf(page.logic);
        if (index < 0 || (m_syncing && index != m_sheet.ActivePage()))
            return 0;
        // The page's window was just made or shown again: the logic fills it the first time.
        if (!m_sheet.SelectPage(index) && !m_syncPosted) {
            m_syncPosted = true;
            PostMessageW(m_window, kSyncPages, 0, 0);
        }
        return 0;
    }
    case PSN_KILLACTIVE: {
        // Returning TRUE keeps the page in front. Closing and syncing skip the logic so that
        // neither is held up by a refusal.
        if (m_closing || m_syncing || !page.view)
            return FALSE;
        bool leave = true;
        Act(&page, [&] { leave = page.logic->OnKillActive(); });
        return leave ? FALSE : TRUE;
    }
    case PSN_APPLY: {
        // Every page hears of OK and Apply; the logic acts once, through the page in front.
        if (m_closing || page.window != PropSheet_GetCurrentPageHwnd(m_window))
            return PSNRET_NOERROR;
        // PSHNOTIFY's lParam is nonzero when OK was pressed and zero for Apply.
        bool ok = reinterpret_cast<const PSHNOTIFY&>(header).lParam != 0;
        Act(&page, [&] { m_sheet.Press(ok ? Button::Ok : Button::Apply); });
        if (!ok)
            return PSNRET_NOERROR;
        // OK that did not end the logic keeps the sheet open on the same page.
        if (m_sheet.EndResult() == 0)
            return PSNRET_INVALID_NOCHANGEPAGE;
        m_closing = true;
        return PSNRET_NOERROR;
    }
    // FALSE lets the cancel go ahead.
    case PSN_QUERYCANCEL:
        return FALSE;
    case PSN_RESET:
        m_closing = true;
        // If CloseIfEnded has already ended the logic, its result stands and is not replaced by
        // Cancel.
        if (m_sheet.EndResult() == 0)
            m_sheet.Press(Button::Cancel);
        return 0;
    case PSN_HELP:
        Act(&page, [&] { m_sheet.Press(Button::Help); });
        return 0;
    default:
        return 0;
    }
}

// Example: the logic ends with result 5. The message is posted, so the cancel arrives after the
// current handler returns; PSN_RESET then sees EndResult 5 and presses nothing, and Run returns 5.
void WinSheet::CloseIfEnded()
{
    // The logic closed the sheet itself (the elevated copy took over): as by Cancel.
    if (m_closing || !m_window || m_sheet.EndResult() == 0)
        return;
    m_closing = true;
    PostMessageW(m_window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

// Returns -1 for a logic not among the current pages; the list is copied on each call.
int WinSheet::IndexOf(const DialogLogic* logic)
{
    std::vector<DialogLogic*> pages = m_sheet.Pages();
    auto found = std::find(pages.begin(), pages.end(), logic);
    return found == pages.end() ? -1 : int(found - pages.begin());
}

// Any number of changes before the message arrives lead to a single sync. Before SetUp, or after
// the window is gone, nothing is posted.
void WinSheet::PagesChanged()
{
    if (m_window && !m_syncPosted) {
        m_syncPosted = true;
        PostMessageW(m_window, kSyncPages, 0, 0);
    }
}

void WinSheet::ActivePageChanged()
{
    PagesChanged();
}

void WinSheet::SyncPages()
{
    m_syncPosted = false;
    if (m_closing)
        return;
    std::vector<DialogLogic*> wanted = m_sheet.Pages();
    // True only when both lists hold the same logics in the same order.
    auto same = [&] {
        return std::equal(m_pages.begin(), m_pages.end(), wanted.begin(), wanted.end(),
            [](const std::unique_ptr<Page>& page, DialogLogic* logic) { return page->logic == logic; });
    };
    ++m_syncing;
    // An empty list on either side leaves the pages as they are and only sets the selection.
    if (!same() && !wanted.empty() && !m_pages.empty()) {
        // The first page stays while the others go, so that the sheet never stands empty.
        while (m_pages.size() > 1) {
            // Removing from the end keeps the indexes of the pages still there.
            SendMessageW(m_window, PSM_REMOVEPAGE, m_pages.size() - 1, 0);
            m_pages.pop_back();
        }
        // MakePage appends to m_pages, so when the first logic changed, m_pages holds the old
        // first page followed by every wanted page until the old one is removed.
        bool keepFirst = m_pages.front()->logic == wanted.front();
        for (size_t i = keepFirst ? 1 : 0; i < wanted.size(); ++i) {
            if (HPROPSHEETPAGE handle = MakePage(*wanted[i]))
                SendMessageW(m_window, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle));
        }
        if (!keepFirst) {
            // The old first page sits at index 0, so wanted page k is at k + 1. Example: three
            // wanted pages with ActivePage 1: the sheet holds old, A, B, C; index 2 (B) is
            // selected, then index 0 is removed, leaving A, B, C with B at 1.
            SendMessageW(m_window, PSM_SETCURSEL, WPARAM(std::max(0, m_sheet.ActivePage()) + 1), 0);
            SendMessageW(m_window, PSM_REMOVEPAGE, 0, 0);
            m_pages.erase(m_pages.begin());
        }
    }
    // Whatever was rebuilt, the tab in front ends as the logic's ActivePage.
    SendMessageW(m_window, PSM_SETCURSEL, WPARAM(std::max(0, m_sheet.ActivePage())), 0);
    --m_syncing;
    ButtonsChanged();
}

void WinSheet::ButtonsChanged()
{
    if (!m_window)
        return;
    EnableWindow(GetDlgItem(m_window, kApplyId), m_sheet.ApplyEnabled());
    SetWindowTextW(m_configFor, WideFromUtf8(m_sheet.ConfigForLabel()).c_str());
    SetWindowTextW(m_configUser, WideFromUtf8(m_sheet.ConfigForUser()).c_str());
}

// A disabled state wins, then pressed or hovered, then focused, else normal: hovered while focused
// picks index 1. The picture is stretched to the item's rectangle.
void WinSheet::DrawBanner(const DRAWITEMSTRUCT& item)
{
    size_t picture = (item.itemState & ODS_DISABLED) ? 3 : (item.itemState & ODS_SELECTED) || m_bannerHot ? 1
        : (item.itemState & ODS_FOCUS) ? 2 : 0;
    HBITMAP bitmap = m_bannerPictures[picture].get();
    BITMAP size {};
    HDC source = CreateCompatibleDC(item.hDC);
    // A missing bitmap, or a DC or size that cannot be had, leaves a plain button-face fill.
    if (!bitmap || !source || !GetObjectW(bitmap, sizeof size, &size)) {
        if (source)
            DeleteDC(source);
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    HGDIOBJ previous = SelectObject(source, bitmap);
    SetStretchBltMode(item.hDC, HALFTONE);
    StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right - item.rcItem.left,
        item.rcItem.bottom - item.rcItem.top, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

LRESULT CALLBACK WinSheet::SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* sheet = reinterpret_cast<WinSheet*>(data);
    switch (message) {
    case WM_COMMAND:
        // After the press, CloseIfEnded closes the sheet if the logic ended.
        if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kPreviewId || LOWORD(wParam) == kBannerId)) {
            bool banner = LOWORD(wParam) == kBannerId;
            sheet->m_sheet.Press(banner ? Button::Banner : Button::Preview);
            // The banner never keeps the focus: it goes back to OK, so Enter still closes the sheet.
            if (banner)
                SetFocus(GetDlgItem(window, IDOK));
            sheet->CloseIfEnded();
            return 0;
        }
        break;
    case WM_DRAWITEM:
        if (wParam == kBannerId) {
            sheet->DrawBanner(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case kSyncPages:
        sheet->SyncPages();
        return 0;
    // The last message the sheet gets. Once m_window is null, PagesChanged, ButtonsChanged and
    // CloseIfEnded do nothing, and m_dialogs falls back to the previous parent.
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, &WinSheet::SheetProc, kSubclassId);
        sheet->m_dialogs.Closed(window);
        sheet->m_window = nullptr;
        break;
    default:
        // Relayed messages go to the logic and return 1 without reaching the property sheet.
        if (message >= kFirstRelayed && message <= kLastRelayed) {
            sheet->m_sheet.OnMessage(message, wParam, intptr_t(lParam));
            return 1;
        }
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK WinSheet::BannerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* sheet = reinterpret_cast<WinSheet*>(data);
    // TME_LEAVE asks for one WM_MOUSELEAVE; m_bannerHot stops the request from repeating on every
    // move until that message arrives.
    if (message == WM_MOUSEMOVE && !sheet->m_bannerHot) {
        TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, window, 0 };
        TrackMouseEvent(&track);
        sheet->m_bannerHot = true;
        InvalidateRect(window, nullptr, FALSE);
    } else if (message == WM_MOUSELEAVE) {
        sheet->m_bannerHot = false;
        InvalidateRect(window, nullptr, FALSE);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &WinSheet::BannerProc, kSubclassId);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace qor::platform::win32
