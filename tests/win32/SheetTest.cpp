// The configuration sheet on Windows, run by the program's own configuration ("/c") in this process
// and driven from a second thread with the messages the system's controls take. Settings are read
// back from the registry. Needs a display: the screen saver's Wine session runs it.

#include "SheetDriver.h"

#include "platform/win32/app/WindowsSaver.h"
#include "saver/resources/dialogs/ControlIds.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <thread>

namespace qor::test {

namespace {

constexpr wchar_t kKey[] = L"Software\\Brenlow Software\\Qorvane\\Qorvane Screen Saver";
// The message number that the reload test posts to the sheet's window.
constexpr UINT kReloadMessage = WM_USER + 33;

// Tab indexes in the order the sheet shows its settings pages; kTabCount is their count, six.
enum Tab { kDisplayList, kDefaultOptions, kPageScrolling, kAdminOptions, kMarquee, kAbout, kTabCount };

// Reads the first four bytes of a value as a DWORD. A missing or shorter value gives DWORD(-1),
// which matches no expected setting.
DWORD Number(const RegistryValues& values, const wchar_t* name)
{
    auto found = values.find(name);
    if (found == values.end() || found->second.second.size() < sizeof(DWORD))
        return DWORD(-1);
    DWORD value = 0;
    memcpy(&value, found->second.second.data(), sizeof value);
    return value;
}

std::wstring Text(const RegistryValues& values, const wchar_t* name)
{
    auto found = values.find(name);
    if (found == values.end())
        return {};
    const auto& bytes = found->second.second;
    // The bytes are read as UTF-16 and cut at the first null by c_str, which drops the terminator
    // a REG_SZ carries. For example, "stored" plus its null is 14 bytes, which makes 7 units and
    // then 6 characters.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)).c_str();
}

// Collects every name whose type or bytes differ, plus names that appeared or vanished. Comparing
// the pairs compares type and bytes together.
std::set<std::wstring> ChangedNames(const RegistryValues& before, const RegistryValues& after)
{
    std::set<std::wstring> changed;
    for (const auto& [name, value] : after) {
        auto old = before.find(name);
        if (old == before.end() || old->second != value)
            changed.insert(name);
    }
    for (const auto& [name, value] : before) {
        if (!after.count(name))
            changed.insert(name);
    }
    return changed;
}

std::string Narrow(const std::wstring& text)
{
    // Each UTF-16 unit is converted to char by value, for test messages and for comparisons with
    // ASCII text.
    return std::string(text.begin(), text.end());
}

class SheetTest : public ::testing::Test {
protected:
    // Deleting the whole key makes every test start from the program's default settings.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }

    // Runs the program's configuration on this thread while `drive` works its sheet from another;
    // whatever the driver leaves open is cancelled.
    void Configure(const std::function<void(SheetDriver&)>& drive)
    {
        std::atomic<bool> shown { false };
        // An ASSERT failing inside drive returns only from the lambda, so CloseAll still runs.
        // That lets RunWindowsSaver on this thread return and the join finish.
        std::thread driver([&] {
            SheetDriver sheet;
            if (sheet.WaitForSheet()) {
                shown = true;
                drive(sheet);
            }
            sheet.CloseAll();
        });
        platform::win32::RunWindowsSaver({ "/c" });
        driver.join();
        EXPECT_TRUE(shown) << "the configuration sheet never showed";
    }

    // The settings as an OK on an untouched sheet writes them.
    RegistryValues Saved()
    {
        // On the empty key, OK writes every setting, which gives a full baseline to compare later
        // writes against.
        Configure([](SheetDriver& sheet) {
            sheet.PressButton(PSBTN_OK);
            EXPECT_TRUE(sheet.WaitForClose());
        });
        return ReadValues(HKEY_CURRENT_USER, kKey);
    }
};

// One value changed on each page of settings, the About page visited too.
void ChangeOnePerPage(SheetDriver& sheet)
{
    sheet.ShowPage(kDisplayList);
    sheet.Type(IDC_CHANGE_TIME, L"42");
    sheet.ShowPage(kDefaultOptions);
    sheet.Click(IDC_IGNORE_MOUSE);
    sheet.ShowPage(kPageScrolling);
    sheet.Type(IDC_SCROLL_STEP, L"7");
    sheet.ShowPage(kAdminOptions);
    sheet.Click(IDC_ENABLE_REMOTE);
    sheet.ShowPage(kMarquee);
    sheet.Click(IDC_SHOW_ELAPSED);
    sheet.ShowPage(kAbout);
}

TEST_F(SheetTest, OkWritesExactlyTheValuesChangedOnThePages)
{
    RegistryValues before = Saved();
    ASSERT_FALSE(before.empty()) << "OK wrote no settings";

    Configure([](SheetDriver& sheet) {
        ChangeOnePerPage(sheet);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet.Sheet(), 0x3021))) << "Apply stayed disabled after changes";
        sheet.PressButton(PSBTN_OK);
        EXPECT_TRUE(sheet.WaitForClose());
    });
    RegistryValues after = ReadValues(HKEY_CURRENT_USER, kKey);
    // Only these five names may change. Settings that are written again unchanged must keep their
    // exact bytes.
    std::set<std::wstring> expected { L"ChangeTime", L"IgnoreMouse", L"ScrollStep", L"EnableRemoteUpdate", L"ShowElapsedTime" };
    EXPECT_EQ(ChangedNames(before, after), expected);
    EXPECT_EQ(Number(after, L"ChangeTime"), 42u);
    EXPECT_EQ(Number(after, L"ScrollStep"), 7u);
    // A click flips a check box, so the expected value is the opposite of the baseline.
    EXPECT_EQ(Number(after, L"IgnoreMouse"), Number(before, L"IgnoreMouse") ? 0u : 1u);
    EXPECT_EQ(Number(after, L"EnableRemoteUpdate"), 1u);
    EXPECT_EQ(Number(after, L"ShowElapsedTime"), Number(before, L"ShowElapsedTime") ? 0u : 1u);
}

TEST_F(SheetTest, ApplyWritesAndCancelAfterwardsKeepsIt)
{
    RegistryValues before = Saved();
    Configure([](SheetDriver& sheet) {
        sheet.ShowPage(kPageScrolling);
        sheet.Type(IDC_SCROLL_STEP, L"9");
        sheet.PressButton(PSBTN_APPLYNOW);
        // Apply is posted, so the test polls until the sheet has handled it and disabled the
        // control.
        EXPECT_TRUE(SheetDriver::WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(sheet.Sheet(), 0x3021)); }))
            << "Apply stayed enabled after applying";
        sheet.PressButton(PSBTN_CANCEL);
        EXPECT_TRUE(sheet.WaitForClose());
    });
    RegistryValues after = ReadValues(HKEY_CURRENT_USER, kKey);
    // Cancel after Apply leaves the applied value and writes nothing more.
    EXPECT_EQ(ChangedNames(before, after), std::set<std::wstring> { L"ScrollStep" });
    EXPECT_EQ(Number(after, L"ScrollStep"), 9u);
}

TEST_F(SheetTest, TextBeyondTheCodePageIsStoredAndShownAgainWhole)
{
    // Characters from several scripts plus a symbol. They come back whole only if the registry and
    // the edit both carry them as Unicode.
    const std::wstring message = L"Caf\u00e9 \u2713 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac";
    Saved();
    Configure([&](SheetDriver& sheet) {
        sheet.ShowPage(kMarquee);
        sheet.Click(IDC_SHOW_PERSONAL);
        sheet.Type(IDC_PERSONAL_MESSAGE, message);
        sheet.PressButton(PSBTN_OK);
        EXPECT_TRUE(sheet.WaitForClose());
    });
    // Text reads the raw UTF-16 bytes, as the system's own tools do.
    EXPECT_EQ(Text(ReadValues(HKEY_CURRENT_USER, kKey), L"PersonalMessage"), message) << "as the system's own tools read it";
    // A second run checks that the stored text is shown in the edit again.
    Configure([&](SheetDriver& sheet) {
        sheet.ShowPage(kMarquee);
        EXPECT_EQ(WindowText(sheet.Control(IDC_PERSONAL_MESSAGE)), message);
        sheet.PressButton(PSBTN_CANCEL);
        EXPECT_TRUE(sheet.WaitForClose());
    });
}

TEST_F(SheetTest, LinksShowTheirAddressesWhenThePointerRestsOnThem)
{
    std::wstring website, mail;
    Configure([&](SheetDriver& sheet) {
        sheet.ShowPage(kAbout);
        // The texts are gathered inside the drive lambda and checked only after the sheet has
        // closed.
        website = sheet.TooltipOf(IDC_ABOUT_WEBSITE);
        mail = sheet.TooltipOf(IDC_ABOUT_MAIL);
        sheet.PressButton(PSBTN_CANCEL);
        EXPECT_TRUE(sheet.WaitForClose());
    });
    EXPECT_EQ(website, L"https://www.brenlow.example/");
    // The mail link only has to begin with mailto:.
    EXPECT_EQ(mail.rfind(L"mailto:", 0), 0u) << Narrow(mail);
}

TEST_F(SheetTest, CancelWritesNothing)
{
    RegistryValues before = Saved();
    Configure([](SheetDriver& sheet) {
        ChangeOnePerPage(sheet);
        sheet.PressButton(PSBTN_CANCEL);
        EXPECT_TRUE(sheet.WaitForClose());
    });
    EXPECT_EQ(ChangedNames(before, ReadValues(HKEY_CURRENT_USER, kKey)), std::set<std::wstring> {});
}

TEST_F(SheetTest, ANumberOutOfItsRangeIsReportedAsItIsTyped)
{
    struct Case {
        Tab tab;
        int edit;
        std::wstring typed;
        std::wstring message;
    };
    // Zero is below the change time's range, an empty edit holds no number at all, and 501 is one
    // past the scroll step's limit.
    const Case cases[] = {
        { kDisplayList, IDC_CHANGE_TIME, L"0", L"Enter an integer between 1 and 100000." },
        { kDisplayList, IDC_CHANGE_TIME, L"", L"Enter a positive integer." },
        { kPageScrolling, IDC_SCROLL_STEP, L"501", L"Enter an integer between 1 and 500." },
    };
    // One baseline serves all cases. Each case opens its own sheet and cancels it.
    RegistryValues before = Saved();
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.typed));
        Configure([&](SheetDriver& sheet) {
            sheet.ShowPage(c.tab);
            // Type returns once the box shows. TakeMessageBox then returns its text and dismisses
            // it.
            sheet.Type(c.edit, c.typed);
            EXPECT_EQ(sheet.TakeMessageBox(), c.message);
            // The failing edit has the focus back, for the user to correct it.
            EXPECT_TRUE(SheetDriver::WaitUntil([&] {
                GUITHREADINFO info {};
                info.cbSize = sizeof info;
                return GetGUIThreadInfo(GetWindowThreadProcessId(sheet.Sheet(), nullptr), &info) && info.hwndFocus == sheet.Control(c.edit);
            }));
            sheet.PressButton(PSBTN_CANCEL);
            EXPECT_TRUE(sheet.WaitForClose());
        });
    }
    // None of the refused numbers may reach the registry.
    EXPECT_EQ(ChangedNames(before, ReadValues(HKEY_CURRENT_USER, kKey)), std::set<std::wstring> {});
}

TEST_F(SheetTest, APageThatRefusesToBeLeftStaysInFrontForTabsAndOk)
{
    RegistryValues before = Saved();
    Configure([](SheetDriver& sheet) {
        sheet.ShowPage(kAdminOptions);
        sheet.Click(IDC_REQUIRE_PASSWORD);
        // The tab change is posted, so the page's refusal and its message box happen on the
        // sheet's thread while the driver waits for them.
        PostMessageW(sheet.Sheet(), PSM_SETCURSEL, kDisplayList, 0);
        EXPECT_EQ(sheet.TakeMessageBox(), L"A password must be set to use this option.");
        // The refusal keeps the admin page in front.
        EXPECT_EQ(sheet.CurrentIndex(), kAdminOptions);
        sheet.PressButton(PSBTN_OK);
        EXPECT_EQ(sheet.TakeMessageBox(), L"A password must be set to use this option.");
        EXPECT_TRUE(IsWindow(sheet.Sheet())) << "OK closed the sheet over a page that refused";
        EXPECT_EQ(sheet.CurrentIndex(), kAdminOptions);
        sheet.PressButton(PSBTN_CANCEL);
        EXPECT_TRUE(sheet.WaitForClose());
    });
    // The password option the page refused must not have been saved.
    EXPECT_EQ(Number(ReadValues(HKEY_CURRENT_USER, kKey), L"RequirePassword"), Number(before, L"RequirePassword"));
}

TEST_F(SheetTest, TheReloadMessageShowsWhatTheRegistryNowHolds)
{
    Saved();
    Configure([](SheetDriver& sheet) {
        sheet.ShowPage(kDisplayList);
        HKEY key = nullptr;
        // The value is written straight to the registry while the sheet is open, and then the
        // message is posted.
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        DWORD value = 99;
        RegSetValueExW(key, L"ChangeTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
        // As the running screen saver sends it after a remote update: to the window by its title.
        PostMessageW(FindWindowW(nullptr, L"Qorvane Screen Saver"), kReloadMessage, 2, 0);
        // The edit is polled until the posted message has been handled and it shows 99.
        EXPECT_TRUE(SheetDriver::WaitUntil([&] { return WindowText(sheet.Control(IDC_CHANGE_TIME)) == L"99"; }))
            << Narrow(WindowText(sheet.Control(IDC_CHANGE_TIME)));
    });
}

TEST_F(SheetTest, TheAddDialogAddsAnEntryThatOkWrites)
{
    Saved();
    Configure([](SheetDriver& sheet) {
        sheet.ShowPage(kDisplayList);
        HWND list = sheet.Control(IDC_CLIP_LIST);
        // The rows are counted first, so the test can check that exactly one was added.
        LRESULT rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        // The click is posted because the Add dialog is modal. A sent click would not return until
        // the dialog closed.
        PostMessageW(sheet.Control(IDC_CLIP_ADD), BM_CLICK, 0, 0);
        HWND dialog = sheet.WaitForWindow(L"Enter Page/Image Information");
        ASSERT_TRUE(dialog) << "the Add dialog never showed";
        SendMessageW(GetDlgItem(dialog, IDC_CLIP_NAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Lobby"));
        SendMessageW(GetDlgItem(dialog, IDC_CLIP_LOCATION), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"http://127.0.0.1/lobby.html"));
        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(SheetDriver::WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == rows + 1; }));
        EXPECT_FALSE(IsWindow(dialog));
        sheet.PressButton(PSBTN_OK);
        EXPECT_TRUE(sheet.WaitForClose());
    });
    // The stored list must hold the new name and address between bar characters, followed by a 1
    // field.
    EXPECT_NE(Text(ReadValues(HKEY_CURRENT_USER, kKey), L"ClipList").find(L"|Lobby|http://127.0.0.1/lobby.html|1|"), std::wstring::npos);
}

TEST_F(SheetTest, SaveWritesTheListToTheFileChosenInTheSystemsSaveDialog)
{
    Saved();
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"qorvane-sheet-test.qor";
    // Any file left by an earlier run is removed, so only this run's save can pass.
    DeleteFileW(path.c_str());
    Configure([&](SheetDriver& sheet) {
        sheet.ShowPage(kDisplayList);
        // Posted for the same reason as the Add click: the Save As dialog is modal.
        PostMessageW(sheet.Control(IDC_LIST_SAVE), BM_CLICK, 0, 0);
        HWND dialog = sheet.WaitForWindow(L"Save As");
        ASSERT_TRUE(dialog) << "the Save As dialog never showed";
        // The file name box: an edit, or a combo box holding one.
        HWND name = GetDlgItem(dialog, 0x480);
        if (!name)
            name = GetDlgItem(dialog, 0x47C);
        ASSERT_TRUE(name);
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        // IDOK is posted as if Save were pressed, and the sheet then reports the chosen path in a
        // message box.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(sheet.TakeMessageBox(), L"The list has been saved to " + path);
    });
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "no file was written";
    // Up to 65535 bytes are read. The file must equal the stored ClipList converted to narrow
    // characters and must begin with QORSSL.
    char text[65536] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    DeleteFileW(path.c_str());
    std::wstring list = Text(ReadValues(HKEY_CURRENT_USER, kKey), L"ClipList");
    EXPECT_EQ(std::string(text, read), Narrow(list));
    EXPECT_EQ(std::string(text, read).rfind("QORSSL", 0), 0u);
}

// Reads every tab's label from the sheet's tab control, which shows the set of pages the sheet
// holds at that moment.
std::vector<std::wstring> TabTitles(const SheetDriver& sheet)
{
    HWND tabs = HWND(SendMessageW(sheet.Sheet(), PSM_GETTABCONTROL, 0, 0));
    std::vector<std::wstring> titles;
    for (int i = 0; i < int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)); ++i) {
        wchar_t text[128] = {};
        TCITEMW item {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = int(std::size(text));
        SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        titles.push_back(text);
    }
    return titles;
}

// The key must already exist, so callers run Saved first. A failed ASSERT_EQ here returns only
// from this helper.
void SetSetting(const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

TEST_F(SheetTest, TheRightPasswordSwapsTheBlockedPageForTheSettingsPages)
{
    Saved();
    DWORD required = 1;
    // With RequirePassword set, the sheet opens with only the blocked page and About.
    SetSetting(L"RequirePassword", REG_DWORD, &required, sizeof required);
    Configure([](SheetDriver& sheet) {
        EXPECT_EQ(TabTitles(sheet), (std::vector<std::wstring> { L"Configuration Blocked", L"About" }));
        // No password is set: the empty box is the right one, and Enter there checks it.
        sheet.Focus(IDC_BLOCKED_PASSWORD);
        sheet.PressButton(PSBTN_OK);
        // The accepted password swaps in the six settings pages with Display List in front, and
        // the sheet stays open.
        std::vector<std::wstring> settings { L"Display List", L"Default Options", L"Page Scrolling", L"Admin Options", L"Marquee", L"About" };
        EXPECT_TRUE(SheetDriver::WaitUntil([&] { return TabTitles(sheet) == settings; }));
        EXPECT_TRUE(IsWindow(sheet.Sheet())) << "the password's Enter closed the sheet";
        EXPECT_EQ(sheet.CurrentIndex(), kDisplayList);
        sheet.Type(IDC_CHANGE_TIME, L"33");
        sheet.PressButton(PSBTN_OK);
        EXPECT_TRUE(sheet.WaitForClose());
    });
    EXPECT_EQ(Number(ReadValues(HKEY_CURRENT_USER, kKey), L"ChangeTime"), 33u);
}

TEST_F(SheetTest, AWrongPasswordIsRefusedAndCleared)
{
    Saved();
    DWORD required = 1;
    SetSetting(L"RequirePassword", REG_DWORD, &required, sizeof required);
    // The sizeof of the wide literal includes its terminator: 14 bytes for six characters.
    SetSetting(L"SetPassword", REG_SZ, L"stored", sizeof L"stored");
    Configure([](SheetDriver& sheet) {
        sheet.Type(IDC_BLOCKED_PASSWORD, L"wrong");
        sheet.PressButton(PSBTN_OK);
        EXPECT_EQ(sheet.TakeMessageBox(),
            L"The password is incorrect.  Please retype the password.  Letters in passwords must be typed using the correct case.");
        // The refused entry is emptied and the sheet keeps its blocked page. CloseAll later
        // cancels the sheet.
        EXPECT_TRUE(SheetDriver::WaitUntil([&] { return WindowText(sheet.Control(IDC_BLOCKED_PASSWORD)).empty(); }));
        EXPECT_EQ(TabTitles(sheet), (std::vector<std::wstring> { L"Configuration Blocked", L"About" }));
        EXPECT_TRUE(IsWindow(sheet.Sheet()));
    });
}

// What a reader of the window cannot read: controls over one another, outside their page or
// group, and texts wider or taller than their control in the control's own font.
struct Shown {
    HWND window;
    // The control's rectangle in its parent's client coordinates.
    RECT place;
    // The window class name, such as Static or Button.
    std::wstring kind;
    std::wstring text;
    LONG style;
};

// Walks direct children only and skips hidden ones. MapWindowPoints treats the RECT as two POINTs
// to move it from screen to parent coordinates.
std::vector<Shown> VisibleChildren(HWND parent)
{
    std::vector<Shown> shown;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        Shown s { child, {}, {}, WindowText(child), GetWindowLongW(child, GWL_STYLE) };
        GetWindowRect(child, &s.place);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&s.place), 2);
        wchar_t kind[64] = {};
        GetClassNameW(child, kind, int(std::size(kind)));
        s.kind = kind;
        shown.push_back(s);
    }
    return shown;
}

// A group box or the sheet's tabs, which hold other controls.
bool IsContainer(const Shown& s)
{
    // Group boxes are Buttons with the BS_GROUPBOX type; the tab control is matched by its class
    // name.
    return (_wcsicmp(s.kind.c_str(), L"Button") == 0 && (s.style & BS_TYPEMASK) == BS_GROUPBOX)
        || _wcsicmp(s.kind.c_str(), WC_TABCONTROLW) == 0;
}

bool Contains(const RECT& outer, const RECT& inner)
{
    // Edges count as inside, so a control flush with its container still fits.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// The room a control's text needs beside what the control draws around it.
std::string TextProblem(const Shown& s)
{
    bool isStatic = _wcsicmp(s.kind.c_str(), L"Static") == 0;
    bool isButton = _wcsicmp(s.kind.c_str(), L"Button") == 0;
    // Only static and button texts are measured. Statics whose type lies beyond SS_RIGHT are not
    // plain text labels and are skipped.
    if (s.text.empty() || (!isStatic && !isButton) || (isStatic && (s.style & SS_TYPEMASK) > SS_RIGHT))
        return {};
    int width = int(s.place.right - s.place.left), height = int(s.place.bottom - s.place.top);
    int kind = int(s.style & BS_TYPEMASK);
    // Check boxes and radio buttons lose the width of their check mark plus 4 px, group boxes 16
    // px and push buttons 6 px. For example, a 100 px check box with a 13 px mark leaves 83 px for
    // text.
    bool box = isButton && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_GROUPBOX && kind != BS_OWNERDRAW;
    int room = width;
    if (box)
        room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
    else if (isButton && kind == BS_GROUPBOX)
        room -= 16;
    else if (isButton)
        room -= 6;
    HDC dc = GetDC(s.window);
    auto font = reinterpret_cast<HFONT>(SendMessageW(s.window, WM_GETFONT, 0, 0));
    // The control's own font is measured, or the system font when it reports none.
    HGDIOBJ previous = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    // A static at least two lines tall, or a multiline button, is measured word-wrapped within its
    // room; anything else is measured as one line.
    bool wraps = (isStatic && height >= 2 * metrics.tmHeight) || (s.style & BS_MULTILINE);
    RECT need { 0, 0, room, 0 };
    // With DT_CALCRECT nothing is drawn. The rectangle only grows to the size the text needs.
    DrawTextW(dc, s.text.c_str(), -1, &need, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, previous);
    ReleaseDC(s.window, dc);
    std::ostringstream problem;
    // Width is reported before height, so each control yields at most one problem.
    if (need.right - need.left > room)
        problem << "is " << (need.right - need.left) << " px wide where " << room << " px show";
    else if (need.bottom - need.top > height)
        problem << "is " << (need.bottom - need.top) << " px tall where " << height << " px show";
    return problem.str();
}

std::vector<std::string> ReadabilityProblems(HWND parent, const std::string& where)
{
    std::vector<std::string> problems;
    std::vector<Shown> shown = VisibleChildren(parent);
    RECT area {};
    GetClientRect(parent, &area);
    auto name = [](const Shown& s) { return Narrow(s.kind) + " \"" + Narrow(s.text) + "\""; };
    // Each pair is compared once, with j always past i.
    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& a = shown[i];
        if (!Contains(area, a.place))
            problems.push_back(where + ": " + name(a) + " reaches outside its window");
        if (std::string text = TextProblem(a); !text.empty())
            problems.push_back(where + ": the text of " + name(a) + " " + text);
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Shown& b = shown[j];
            RECT common {};
            if (!IntersectRect(&common, &a.place, &b.place))
                continue;
            // A spin sits on the edge of its edit, and a group holds its controls whole.
            if (HWND(SendMessageW(a.window, UDM_GETBUDDY, 0, 0)) == b.window || HWND(SendMessageW(b.window, UDM_GETBUDDY, 0, 0)) == a.window)
                continue;
            // A container overlapping a control is accepted only if it holds the control whole.
            if ((IsContainer(a) && Contains(a.place, b.place)) || (IsContainer(b) && Contains(b.place, a.place)))
                continue;
            problems.push_back(where + ": " + name(a) + " and " + name(b) + " overlap");
        }
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

TEST_F(SheetTest, EveryPageAndTheSheetItselfCanBeReadWhole)
{
    Configure([](SheetDriver& sheet) {
        std::vector<std::string> problems;
        // Every tab's page is checked in turn, and then the sheet's own children, such as its tabs
        // and buttons.
        for (int tab = 0; tab < kTabCount; ++tab) {
            HWND page = sheet.ShowPage(tab);
            ASSERT_TRUE(page);
            // Each page is named in the report by its window text.
            auto found = ReadabilityProblems(page, Narrow(WindowText(page)) + " page");
            problems.insert(problems.end(), found.begin(), found.end());
        }
        auto below = ReadabilityProblems(sheet.Sheet(), "the sheet");
        problems.insert(problems.end(), below.begin(), below.end());
        EXPECT_TRUE(problems.empty()) << Joined(problems);
    });
}

} // namespace

} // namespace qor::test
