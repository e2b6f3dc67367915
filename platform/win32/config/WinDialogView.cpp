/*
 * Keeps a dialog's Win32 controls in step with the DialogControls state and turns what the user
 * does to them into the logic's User* calls. The constructor hooks links and list views with
 * window subclasses, builds the links' tooltips and underlined font, shows every control once, and
 * only then registers as the observer. After that, ControlChanged and FocusChanged push later
 * state back through Show. Every change the view makes itself runs with m_updating raised, so the
 * notifications it causes are dropped instead of reaching the logic. User input goes through
 * Relay, which counts m_relaying and then runs the after-action step, and the dialog procedure
 * feeds messages in through HandleMessage or DialogProcResult.
 */
#include "platform/win32/config/WinDialogView.h"

#include "platform/win32/WideText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

namespace qor::platform::win32 {

namespace {

// Both hook procedures are installed and removed under this one id; they are told apart by their
// procedure, so a single id serves both.
constexpr UINT_PTR kSubclassId = 1;

// Reads the text into a buffer one character longer than the reported length, to hold the
// terminator, then trims it to the count actually copied. For example, "Abc" reports 3, gets 4
// slots and ends as 3 characters; a window with no text gives an empty string.
std::wstring WindowTextOf(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::wstring text(size_t(length) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// Writes the text only when it differs from what the control holds, so an unchanged control is not
// rewritten; for an edit each write raises EN_CHANGE, which OnCommand drops only while m_updating
// is raised.
void SetTextIfChanged(HWND window, const std::string& text)
{
    std::wstring wide = WideFromUtf8(text);
    if (WindowTextOf(window) != wide)
        SetWindowTextW(window, wide.c_str());
}

// Casts pointers into message parameters for SendMessageW: FromHandle fills lParam and WFromHandle
// fills wParam.
LPARAM FromHandle(const void* handle)
{
    return reinterpret_cast<LPARAM>(handle);
}

WPARAM WFromHandle(const void* handle)
{
    return reinterpret_cast<WPARAM>(handle);
}

// The state image index sits in bits 12 to 15 of a list item's state; with check boxes, 1 is
// unchecked, 2 is checked and 0 means no image yet. For example, a state of 0x2000 gives 2.
int StateImageCheck(UINT state)
{
    return int((state & LVIS_STATEIMAGEMASK) >> 12);
}

} // namespace

// The subclasses receive this view's pointer as their reference data, so the view must outlive
// them; the destructor removes them.
WinDialogView::WinDialogView(DialogLogic& logic, HWND dialog)
    : m_logic(logic)
    , m_controls(logic.Controls())
    , m_dialog(dialog)
{
    bool hasLinks = false;
    for (int id : m_controls.Ids()) {
        HWND control = GetDlgItem(m_dialog, id);
        if (!control)
            continue;
        // Links are statics marked SS_NOTIFY in the layout; they get LinkProc for the hand cursor
        // and hover tracking.
        if (IsLink(id)) {
            hasLinks = true;
            SetWindowSubclass(control, &WinDialogView::LinkProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
        } else if (m_controls.State(id).kind == ControlKind::ListView) {
            // Check boxes let rows be ticked, and full-row selection lets a click anywhere on a
            // row select it.
            SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
            RECT area {};
            GetClientRect(control, &area);
            int width = int(area.right - area.left);
            const wchar_t* titles[] = { L"Page/Image Name", L"Page/Image Location" };
            // The name column takes a third of the client width and the location column the rest,
            // less a vertical scroll bar. For example, 300 pixels with a 17-pixel scroll bar gives
            // 100 and 183.
            int widths[] = { width / 3, width - width / 3 - GetSystemMetrics(SM_CXVSCROLL) };
            for (int column = 0; column < 2; ++column) {
                LVCOLUMNW made {};
                made.mask = LVCF_TEXT | LVCF_WIDTH;
                made.pszText = const_cast<wchar_t*>(titles[column]);
                made.cx = widths[column];
                SendMessageW(control, LVM_INSERTCOLUMNW, WPARAM(column), FromHandle(&made));
            }
            // Files dropped from the desktop become entries.
            DragAcceptFiles(control, TRUE);
            // ListProc receives the WM_DROPFILES messages that DragAcceptFiles enables.
            SetWindowSubclass(control, &WinDialogView::ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
        }
    }
    // The tooltip window and the underlined font are made only when the layout has at least one
    // link.
    if (hasLinks) {
        // m_tips owns the window, and its deleter destroys it with the view; if creation fails,
        // links go without tips, and SetTip and the loop below both skip a null window.
        m_tips.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_dialog, nullptr, GetModuleHandleW(nullptr),
            nullptr));
        for (int id : m_controls.Ids()) {
            HWND control = GetDlgItem(m_dialog, id);
            if (!m_tips || !control || !IsLink(id))
                continue;
            TOOLINFOW tool = ToolOf(control);
            // TTF_IDISHWND names the tool by its window, matching ToolOf, and TTF_SUBCLASS lets
            // the tooltip see the link's mouse messages itself; Show replaces the empty text
            // through SetTip.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.lpszText = const_cast<wchar_t*>(L"");
            SendMessageW(m_tips.get(), TTM_ADDTOOLW, 0, FromHandle(&tool));
        }
        auto font = reinterpret_cast<HFONT>(SendMessageW(m_dialog, WM_GETFONT, 0, 0));
        LOGFONTW description {};
        // A dialog without a font of its own falls back to the stock GUI font; if neither
        // description can be read, m_underlined stays null and Show keeps links in the normal
        // font.
        if (GetObjectW(font ? font : GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description)) {
            description.lfUnderline = TRUE;
            m_underlined.reset(CreateFontIndirectW(&description));
        }
    }
    // The first show counts as the view's own change, so its notifications are dropped; the
    // observer is set only afterwards, so no ControlChanged arrives while the view is half-built.
    ++m_updating;
    for (int id : m_controls.Ids())
        Show(id);
    --m_updating;
    m_controls.SetObserver(this);
}

WinDialogView::~WinDialogView()
{
    // Unregistered first, so no state change reaches the view while it is being taken apart.
    m_controls.SetObserver(nullptr);
    for (int id : m_controls.Ids()) {
        HWND control = GetDlgItem(m_dialog, id);
        if (!control)
            continue;
        // Both hooks are removed by the same id from every control, because the data they hold
        // points at this view.
        RemoveWindowSubclass(control, &WinDialogView::LinkProc, kSubclassId);
        RemoveWindowSubclass(control, &WinDialogView::ListProc, kSubclassId);
        // A link's window must not keep the underlined font, which goes with the view, nor the
        // tooltip's hold on its messages.
        if (IsLink(id)) {
            // The link goes back to the dialog's font before m_underlined is deleted along with
            // the view.
            SendMessageW(control, WM_SETFONT, SendMessageW(m_dialog, WM_GETFONT, 0, 0), FALSE);
            if (m_tips) {
                TOOLINFOW tool = ToolOf(control);
                SendMessageW(m_tips.get(), TTM_DELTOOLW, 0, FromHandle(&tool));
            }
        }
    }
}

// Tools are keyed by the dialog as owner and the control's handle as id, the pair TTF_IDISHWND
// expects; the same key serves adding, updating and deleting a tool.
TOOLINFOW WinDialogView::ToolOf(HWND control) const
{
    TOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    return tool;
}

// Does nothing when the tooltip window could not be made; the wide text lives until the
// synchronous send returns.
void WinDialogView::SetTip(HWND control, const std::string& text)
{
    if (!m_tips)
        return;
    std::wstring wide = WideFromUtf8(text);
    TOOLINFOW tool = ToolOf(control);
    tool.lpszText = wide.data();
    SendMessageW(m_tips.get(), TTM_UPDATETIPTEXTW, 0, FromHandle(&tool));
}

bool WinDialogView::IsLink(int id) const
{
    // Both this test and IsSwatch read the compiled layout, not the live state.
    const ControlTemplate* made = m_logic.Layout().Find(id);
    return made && made->kind == ControlKind::Static && made->HasStyle("SS_NOTIFY");
}

bool WinDialogView::IsSwatch(int id) const
{
    const ControlTemplate* made = m_logic.Layout().Find(id);
    // A swatch is a bordered static with no text in the layout; it is painted with the brush that
    // OnColorStatic returns.
    return made && made->kind == ControlKind::Static && made->text.empty() && made->HasStyle("WS_BORDER");
}

void WinDialogView::Relay(const std::function<void()>& action)
{
    // User input that arrives while the view itself is updating controls is dropped.
    if (m_updating)
        return;
    // m_relaying is a count rather than a flag, so that input arriving while the logic's own
    // message box is open keeps Relaying() true until the outermost relay ends.
    ++m_relaying;
    action();
    --m_relaying;
    // The after-action runs after every relay, nested ones included; in a modal run it ends the
    // dialog once the logic has an end result.
    if (m_afterAction)
        m_afterAction();
}

void WinDialogView::ControlChanged(int id)
{
    // Pushing state to a control raises notifications of its own; while m_updating is raised,
    // OnCommand and OnNotify drop them.
    ++m_updating;
    Show(id);
    --m_updating;
}

void WinDialogView::FocusChanged(int id)
{
    // A focus move the view makes itself is not repeated, nor is one to a missing or already
    // focused control.
    if (m_updating)
        return;
    HWND control = GetDlgItem(m_dialog, id);
    if (!control || GetFocus() == control)
        return;
    ++m_updating;
    // Through the dialog manager, so that the default button follows the focus.
    SendMessageW(m_dialog, WM_NEXTDLGCTL, WFromHandle(control), TRUE);
    // An edit gets all of its text selected, as when the user tabs into it.
    if (m_controls.Has(id) && m_controls.State(id).kind == ControlKind::Edit)
        SendMessageW(control, EM_SETSEL, 0, -1);
    --m_updating;
}

void WinDialogView::Show(int id)
{
    HWND control = GetDlgItem(m_dialog, id);
    if (!control)
        return;
    const ControlState& state = m_controls.State(id);
    // The enabled and visible states are touched only when they differ, and SW_SHOWNA shows a
    // control without activating it.
    if (bool(IsWindowEnabled(control)) != state.enabled)
        EnableWindow(control, state.enabled);
    bool shown = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != state.visible)
        ShowWindow(control, state.visible ? SW_SHOWNA : SW_HIDE);
    switch (state.kind) {
    case ControlKind::Static:
        SetTextIfChanged(control, state.text);
        // A link swaps between the underlined font and the dialog's font as state.underline says,
        // falling back to the normal font when no underlined one was made; the repaint picks up
        // both the font and OnColorStatic's colour.
        if (IsLink(id)) {
            auto normal = SendMessageW(m_dialog, WM_GETFONT, 0, 0);
            SendMessageW(control, WM_SETFONT, state.underline && m_underlined ? WFromHandle(m_underlined.get()) : WPARAM(normal), TRUE);
            InvalidateRect(control, nullptr, TRUE);
            // Its address, or its text until it has one.
            SetTip(control, state.tooltip.empty() ? state.text : state.tooltip);
        } else if (IsSwatch(id)) {
            // A negative colour leaves the swatch's brush as it was; the brushes are owned per id,
            // so setting a new one deletes the old.
            if (state.color >= 0)
                m_swatchBrushes[id].reset(CreateSolidBrush(COLORREF(state.color)));
            InvalidateRect(control, nullptr, TRUE);
        }
        break;
    case ControlKind::GroupBox:
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        SetTextIfChanged(control, state.text);
        // Only push buttons take the elevation shield.
        if (state.kind != ControlKind::GroupBox)
            SendMessageW(control, BCM_SETSHIELD, 0, state.shield ? TRUE : FALSE);
        break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        SetTextIfChanged(control, state.text);
        SendMessageW(control, BM_SETCHECK, state.check ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case ControlKind::Edit:
        // The limit bounds what the user can type, and it is applied before the text on every
        // show.
        SendMessageW(control, EM_SETLIMITTEXT, state.maxChars, 0);
        SetTextIfChanged(control, state.text);
        break;
    case ControlKind::ComboBox: {
        // The list is rebuilt only when its count or any item's text differs. For example, items
        // {"a","b"} shown where the box holds {"a","c"} fail at index 1 and are rebuilt.
        bool same = SendMessageW(control, CB_GETCOUNT, 0, 0) == LRESULT(state.items.size());
        for (size_t i = 0; same && i < state.items.size(); ++i) {
            LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, i, 0);
            // CB_GETLBTEXTLEN can answer CB_ERR (-1), so the length is clamped at zero, with one
            // more slot for the terminator.
            std::wstring item(size_t(std::max<LRESULT>(length, 0)) + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, i, FromHandle(item.data()));
            item.resize(size_t(std::max<LRESULT>(length, 0)));
            same = item == WideFromUtf8(state.items[i]);
        }
        if (!same) {
            SendMessageW(control, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : state.items)
                SendMessageW(control, CB_ADDSTRING, 0, FromHandle(WideFromUtf8(item).c_str()));
        }
        // The selection is set on every show, whether or not the items were rebuilt.
        SendMessageW(control, CB_SETCURSEL, WPARAM(state.selection), 0);
        break;
    }
    case ControlKind::Slider:
        SendMessageW(control, TBM_SETRANGEMIN, FALSE, state.rangeMin);
        // A maximum below the minimum is raised to it, so 10 to 5 becomes 10 to 10; FALSE defers
        // the redraw until TBM_SETPOS, whose TRUE repaints.
        SendMessageW(control, TBM_SETRANGEMAX, FALSE, std::max(state.rangeMin, state.rangeMax));
        if (state.tickFrequency > 0)
            SendMessageW(control, TBM_SETTICFREQ, WPARAM(state.tickFrequency), 0);
        SendMessageW(control, TBM_SETPOS, TRUE, state.position);
        break;
    case ControlKind::Spin:
        // The low end goes in wParam and the high end in lParam; the spin's position is not set
        // here.
        SendMessageW(control, UDM_SETRANGE32, WPARAM(state.rangeMin), state.rangeMax);
        break;
    case ControlKind::ListView:
        ShowList(id, control);
        break;
    case ControlKind::Icon:
    case ControlKind::Bitmap:
        break;
    }
}

void WinDialogView::ShowList(int id, HWND list)
{
    const ControlState& state = m_controls.State(id);
    // Reads a cell back from the list; text past 1023 characters is cut, so a longer cell never
    // compares equal and the list is rebuilt on each show.
    auto cellText = [&](int row, int column) {
        wchar_t buffer[1024] = {};
        LVITEMW item {};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = int(std::size(buffer));
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), FromHandle(&item));
        return std::wstring(buffer);
    };
    // Gives the state's text for a cell; a row with fewer columns gives an empty string.
    auto cell = [&](size_t row, size_t column) {
        const auto& texts = state.rows[row];
        return WideFromUtf8(column < texts.size() ? texts[column] : std::string());
    };
    // Rows already shown keep their place: the list is not rebuilt under the user's click on a
    // check box, only when the rows themselves changed.
    bool same = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == LRESULT(state.rows.size());
    for (size_t row = 0; same && row < state.rows.size(); ++row)
        same = cellText(int(row), 0) == cell(row, 0) && cellText(int(row), 1) == cell(row, 1);
    if (!same) {
        // Each row is inserted with its name, and then its location is set as sub-item 1.
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        for (size_t row = 0; row < state.rows.size(); ++row) {
            std::wstring name = cell(row, 0), location = cell(row, 1);
            LVITEMW item {};
            item.mask = LVIF_TEXT;
            item.iItem = int(row);
            item.pszText = name.data();
            SendMessageW(list, LVM_INSERTITEMW, 0, FromHandle(&item));
            item.iSubItem = 1;
            item.pszText = location.data();
            SendMessageW(list, LVM_SETITEMTEXTW, row, FromHandle(&item));
        }
    }
    // Checks and selection are applied to every row on each show, so rowChecks must hold an entry
    // for every row. The mask covers both selected and focused, so every row except
    // state.selection loses both; the notifications this raises come while m_updating is raised
    // and are dropped.
    for (size_t row = 0; row < state.rows.size(); ++row) {
        LVITEMW item {};
        item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
        // State image 2 shows a tick and 1 an empty box.
        item.state = INDEXTOSTATEIMAGEMASK(state.rowChecks[row] ? 2 : 1)
            | (int(row) == state.selection ? LVIS_SELECTED | LVIS_FOCUSED : 0);
        SendMessageW(list, LVM_SETITEMSTATE, row, FromHandle(&item));
    }
    // The selected row is scrolled into view; FALSE asks for it to be fully visible.
    if (state.selection >= 0)
        SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(state.selection), FALSE);
}

bool WinDialogView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    switch (message) {
    case WM_COMMAND:
        // Every command is claimed, whether or not OnCommand acts on it.
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        result = TRUE;
        return true;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result);
    case WM_HSCROLL:
    case WM_VSCROLL: {
        auto control = reinterpret_cast<HWND>(lParam);
        // The window's own scroll bars come with no control and give id 0; they go to the system
        // unless the state has a slider with that id.
        int id = control ? GetDlgCtrlID(control) : 0;
        if (!m_controls.Has(id) || m_controls.State(id).kind != ControlKind::Slider)
            return false;
        int position = int(SendMessageW(control, TBM_GETPOS, 0, 0));
        // TB_ENDTRACK marks the last message of a move and reaches the logic as `end`.
        bool end = LOWORD(wParam) == TB_ENDTRACK;
        Relay([&] { m_controls.UserScroll(id, position, end); });
        result = 0;
        return true;
    }
    case WM_CTLCOLORSTATIC:
        if (HBRUSH brush = OnColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))) {
            result = reinterpret_cast<INT_PTR>(brush);
            return true;
        }
        return false;
    default:
        return false;
    }
}

INT_PTR WinDialogView::DialogProcResult(UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (!HandleMessage(message, wParam, lParam, result))
        return FALSE;
    // The colour messages, WM_CTLCOLORMSGBOX through WM_CTLCOLORSTATIC, take the brush as the
    // procedure's own return value; every other handled message returns TRUE with its result in
    // DWLP_MSGRESULT.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        return result;
    SetWindowLongPtrW(m_dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

void WinDialogView::OnCommand(int id, int code, HWND control)
{
    if (m_updating)
        return;
    // Ids outside the state are ignored, except IDCANCEL.
    if (!m_controls.Has(id)) {
        // Escape and the close box, which have no button of their own here.
        if (id == IDCANCEL)
            Relay([&] { m_logic.OnCancel(); });
        return;
    }
    switch (m_controls.State(id).kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Static:
        // A notify static sends STN_CLICKED, which has the same value as BN_CLICKED, so links pass
        // this same test.
        if (code != BN_CLICKED)
            return;
        Relay([&] { m_controls.UserClick(id); });
        // The logic may keep a box as it was (a refused click); the button shows what it decided.
        ControlChanged(id);
        break;
    case ControlKind::Edit:
        // The edit's whole text goes to the logic on each change.
        if (code == EN_CHANGE && control) {
            std::string text = Utf8FromWide(WindowTextOf(control));
            Relay([&] { m_controls.UserType(id, text); });
            // A limit or the logic may have made the text differ from what the edit holds.
            ControlChanged(id);
        } else if (code == EN_SETFOCUS) {
            // The logic learns of the focus while m_updating is raised, so its FocusChanged call
            // back into the view is dropped rather than moving the focus again.
            ++m_updating;
            m_controls.SetFocus(id);
            --m_updating;
        } else if (code == EN_KILLFOCUS && !m_relaying) {
            // Not while a message box of the logic's own has taken the focus.
            Relay([&] { m_controls.UserLeave(id); });
        }
        break;
    case ControlKind::ComboBox:
        if (code == CBN_SELCHANGE && control) {
            // CB_ERR (-1), meaning nothing is selected, is passed on as it is.
            int index = int(SendMessageW(control, CB_GETCURSEL, 0, 0));
            Relay([&] { m_controls.UserSelect(id, index); });
        }
        break;
    default:
        break;
    }
}

bool WinDialogView::OnNotify(const NMHDR& header, INT_PTR& result)
{
    int id = int(header.idFrom);
    // Only the state's list views are handled, and only while the user acts.
    if (m_updating || !m_controls.Has(id) || m_controls.State(id).kind != ControlKind::ListView)
        return false;
    result = 0;
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Only state changes of a single row count; an iItem of -1 stands for all rows.
        if (!(change.uChanged & LVIF_STATE) || change.iItem < 0)
            return true;
        const ControlState& state = m_controls.State(id);
        int oldCheck = StateImageCheck(change.uOldState), newCheck = StateImageCheck(change.uNewState);
        // A tick counts only when the old and new images are both set (0 means the row has no box
        // yet), they differ, the row is in range, and the new value differs from the logic's. For
        // example, old 1 and new 2 on a row the logic holds unticked reports a tick.
        if (oldCheck && newCheck && oldCheck != newCheck && size_t(change.iItem) < state.rowChecks.size()
            && (state.rowChecks[size_t(change.iItem)] != 0) != (newCheck == 2)) {
            Relay([&] { m_controls.UserCheckRow(id, change.iItem, newCheck == 2); });
        }
        if ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) {
            // Reads the first selected row from the list, -1 when none, and relays it only when it
            // differs from the logic's selection.
            int selected = int(SendMessageW(header.hwndFrom, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
            if (selected != m_controls.Selection(id))
                Relay([&] { m_controls.UserSelect(id, selected); });
        }
        return true;
    }
    if (header.code == NM_DBLCLK) {
        // iItem is -1 when the double click hit no row.
        int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
        if (row >= 0)
            Relay([&] { m_controls.UserDoubleClick(id, row); });
        return true;
    }
    return false;
}

HBRUSH WinDialogView::OnColorStatic(HDC dc, HWND control)
{
    int id = GetDlgCtrlID(control);
    if (!m_controls.Has(id))
        return nullptr;
    const ControlState& state = m_controls.State(id);
    if (IsLink(id)) {
        // A link takes the state's colour only while it is enabled and has one; otherwise the
        // default text colour stays.
        if (state.color >= 0 && state.enabled)
            SetTextColor(dc, COLORREF(state.color));
        SetBkMode(dc, TRANSPARENT);
        // The text draws transparently over the button-face brush that fills the control.
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    if (IsSwatch(id)) {
        auto found = m_swatchBrushes.find(id);
        // A swatch without a brush yet gets the system's default painting.
        return found != m_swatchBrushes.end() ? found->second.get() : nullptr;
    }
    return nullptr;
}

LRESULT CALLBACK WinDialogView::LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* view = reinterpret_cast<WinDialogView*>(data);
    int id = GetDlgCtrlID(window);
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<const wchar_t*>(uintptr_t(32649)))); // the hand
        // Returning TRUE keeps the default handling from replacing the hand cursor.
        return TRUE;
    case WM_MOUSEMOVE:
        // The first move over a link arms leave tracking and reports the hover. Later moves do
        // nothing until WM_MOUSELEAVE clears the flag, since a TME_LEAVE request fires only once.
        if (!view->m_hovering[id]) {
            // The system tells when the pointer leaves, even when no message of ours would.
            TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, window, 0 };
            TrackMouseEvent(&track);
            view->m_hovering[id] = true;
            view->Relay([&] { view->m_controls.UserHover(id, true); });
        }
        break;
    case WM_MOUSELEAVE:
        view->m_hovering[id] = false;
        view->Relay([&] { view->m_controls.UserHover(id, false); });
        break;
    default:
        break;
    }
    // Every message still reaches the next handler, so the tooltip and the static keep working.
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK WinDialogView::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    if (message != WM_DROPFILES)
        return DefSubclassProc(window, message, wParam, lParam);
    auto* view = reinterpret_cast<WinDialogView*>(data);
    auto drop = reinterpret_cast<HDROP>(wParam);
    std::vector<std::string> paths;
    // 0xFFFFFFFF asks for the number of files; each name's length excludes the terminator, hence
    // the extra slot, which is then trimmed.
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(Utf8FromWide(path));
    }
    // The drop handle is released before the logic runs, since the names are already copied.
    DragFinish(drop);
    int id = GetDlgCtrlID(window);
    view->Relay([&] { view->m_controls.UserDropFiles(id, std::move(paths)); });
    // The drop is consumed here and not passed on.
    return 0;
}

} // namespace qor::platform::win32
