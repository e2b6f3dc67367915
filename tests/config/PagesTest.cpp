/*
 * Exercises each settings page of the configuration sheet one control at a time: validation
 * messages and focus, enabling rules between controls, values that reach the settings record at
 * once, and side dialogs for entries, files, fonts, colours, passwords and URLs. The Open helper
 * reuses the fixture's sheet or opens one, then finds the page's index in PageKinds and selects
 * it, so the page's controls exist before the test acts on them. Scripted answers queued on the
 * fake dialogs and services stand in for the user's choices in nested dialogs and for background
 * work. Each test then checks what reached the record, the registry or the services.
 */
#include "tests/config/ConfigFixture.h"

#include "saver/config/ClipsPropPage.h"
#include "saver/config/DefaultOptions.h"
#include "saver/config/PageScrollingPropPage.h"
#include "saver/config/RemoteUpdatePropPage.h"
#include "saver/config/TickerPropPage.h"
#include "saver/resources/dialogs/ControlIds.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>


namespace qor::testing {
namespace {

using Kind = CMainDialog::PageKind;
using Button = platform::SheetLogic::Button;

class PagesTest : public ConfigFixture {
protected:
    // Returns the controls of the page of the given kind after selecting it, so the page is
    // created; when the kind is missing, find yields the end and the index equals the page count.
    platform::DialogControls& Open(Kind kind)
    {
        // Reusing an open sheet keeps state from earlier steps of the same test; tests that loop
        // reset the sheet first so each pass opens a fresh one.
        CMainDialog& dialog = sheet ? *sheet : OpenSheet();
        auto kinds = dialog.PageKinds();
        int index = int(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
        EXPECT_TRUE(dialog.SelectPage(index));
        return dialog.Page(kind).Controls();
    }
};

TEST_F(PagesTest, DisplayListValidatesEveryKeystroke)
{
    // With refresh checking at 0 the refresh fields are enabled, so they take part in validation.
    settings.m_bCheckRefresh = 0;
    platform::DialogControls& page = Open(Kind::DisplayList);
    EXPECT_TRUE(dialogs.messages.empty()) << "opening the page validates nothing";
    page.UserClick(1036); // After
    // Every keystroke runs the page's exchange: an empty edit gives the positive-integer message
    // and 0 gives the range message.
    page.UserType(1002, "");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.back().text, "Enter a positive integer.");
    page.UserType(1002, "0");
    EXPECT_EQ(dialogs.messages.back().text, "Enter an integer between 1 and 100000.");
    page.UserType(1001, "60");
    EXPECT_EQ(dialogs.messages.back().text, "Enter an integer between 1 and 100000.")
        << "the exchange stops at the first bad field, in the table's order";
    EXPECT_EQ(page.Focus(), 1002);
    // Once 1002 is valid the exchange reaches 1001, whose 60 is outside 0 to 59, so that message
    // is shown and focus moves there.
    page.UserType(1002, "100000");
    EXPECT_EQ(dialogs.messages.back().text, "Enter an integer between 0 and 59.");
    EXPECT_EQ(page.Focus(), 1001);
}

TEST_F(PagesTest, DoNotRefreshDisablesTheRefreshFieldsAndReachesTheRecordAtOnce)
{
    settings.m_bCheckRefresh = 0;
    platform::DialogControls& page = Open(Kind::DisplayList);
    EXPECT_TRUE(page.IsEnabled(1000));
    // The click writes 1 to the record at once, and the later Cancel does not take it back even
    // though nothing reaches the registry.
    page.UserClick(1145);
    EXPECT_EQ(settings.m_bCheckRefresh, 1);
    for (int id : { 1000, 1001, 1003 })
        EXPECT_FALSE(page.IsEnabled(id)) << id;
    EXPECT_EQ(page.Text(1001), "1") << "disabled fields keep their values";
    sheet->Press(Button::Cancel);
    EXPECT_EQ(registry.writes(), 0);
    EXPECT_EQ(settings.m_bCheckRefresh, 1);
}

TEST_F(PagesTest, DisplayListEditsRowsThroughTheEntryDialog)
{
    settings.m_strClipList = "QORSSL3.00|<<0>>|One|http://one.example/|1|";
    platform::DialogControls& page = Open(Kind::DisplayList);
    EXPECT_EQ(page.Text(1141), "1 of 1 selected");

    // With no selection, Edit opens no dialog and control 1010 stays disabled.
    page.UserSelect(CClipsPropPage::kList, -1);
    ASSERT_EQ(page.Selection(CClipsPropPage::kList), -1);
    page.UserClick(1029); // Edit without a selection
    EXPECT_TRUE(dialogs.dialogCaptions.empty());
    EXPECT_FALSE(page.IsEnabled(1010));

    // The script runs when the entry dialog opens: it fills in the name and address, then presses
    // OK.
    dialogs.dialogScripts.push_back([](platform::DialogLogic& d) {
        d.Controls().UserType(1000, "Two");
        d.Controls().UserType(1137, "http://two.example/");
        d.Controls().UserClick(platform::IDOK);
    });
    // Adding appends the new row after the existing one and updates the selected count; unchecking
    // row 0 then lowers it to 1 of 2.
    page.UserClick(1009);
    EXPECT_EQ(dialogs.dialogCaptions.back(), "Enter Page/Image Information");
    ASSERT_EQ(page.State(CClipsPropPage::kList).rows.size(), 2u);
    EXPECT_EQ(page.State(CClipsPropPage::kList).rows[1], (std::vector<std::string> { "Two", "http://two.example/" }));
    EXPECT_EQ(page.Text(1141), "2 of 2 selected");
    EXPECT_TRUE(sheet->ApplyEnabled());

    page.UserCheckRow(CClipsPropPage::kList, 0, false);
    EXPECT_EQ(page.Text(1141), "1 of 2 selected");
}

TEST_F(PagesTest, BrowseFillsTheNameOnlyWhenItIsEmpty)
{
    platform::DialogControls& page = Open(Kind::DisplayList);
    // The two file answers are used in order by the two Browse clicks inside the entry dialog.
    dialogs.fileAnswers = { std::string("/srv/pictures/Harbour View.jpg"), std::string("/srv/pictures/Other.png") };
    // The first Browse fills the empty name with the file name minus folder and extension; after a
    // name is typed, the second Browse changes only the address.
    dialogs.dialogScripts.push_back([](platform::DialogLogic& d) {
        d.Controls().UserClick(1138);
        EXPECT_EQ(d.Controls().Text(1000), "Harbour View");
        d.Controls().UserType(1000, "Kept");
        d.Controls().UserClick(1138);
        EXPECT_EQ(d.Controls().Text(1000), "Kept");
        EXPECT_EQ(d.Controls().Text(1137), "/srv/pictures/Other.png");
        d.Controls().UserClick(platform::IDCANCEL);
    });
    page.UserClick(1009);
    // The folder of the chosen file is stored at once, even though the entry dialog itself is
    // cancelled.
    EXPECT_EQ(dialogs.fileRequests.front().title, "Image Selection");
    EXPECT_EQ(dialogs.fileRequests.front().filters.front().pattern, "*.htm;*.html");
    EXPECT_EQ(Stored("ImageLastDir"), "/srv/pictures") << "written at once";
}

TEST_F(PagesTest, SaveWritesTheSettingsEvenWhenTheFileDialogIsCancelled)
{
    platform::DialogControls& page = Open(Kind::DisplayList);
    page.UserType(1002, "25");
    // With no file answer queued the Save As dialog is cancelled, yet the settings have already
    // been written.
    page.UserClick(1139);
    EXPECT_EQ(dialogs.fileRequests.back().title, "Save As");
    EXPECT_EQ(dialogs.fileRequests.back().defaultExtension, "qor");
    EXPECT_EQ(Stored("ChangeTime"), "25");

    ScratchDir dir;
    std::string path = (dir / "list.qor").string();
    // A real scratch folder is used because the list is written to disk; the success message names
    // the full path and the record remembers the folder.
    dialogs.fileAnswers.push_back(path);
    page.UserClick(1139);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, "The list has been saved to " + path);
    EXPECT_EQ(dialogs.messages.back().title, "Success!");
    EXPECT_EQ(dialogs.messages.back().icon, platform::MessageIcon::Information);
    EXPECT_EQ(settings.m_strLastSaveListDir, dir.path().string());
}

TEST_F(PagesTest, FloatAndRandomKeepTheirOwnSpeeds)
{
    // Size 1 with movement 0 starts on float, so the edit shows the float speed of 40; clicking
    // 1018 shows random's 70.
    settings.m_nDefaultSize = 1;
    settings.m_nMovement = 0;
    settings.m_nFloatSpeed = 40;
    settings.m_nRandomSpeed = 70;
    platform::DialogControls& page = Open(Kind::DefaultOptions);
    EXPECT_EQ(page.Text(1038), "40");
    page.UserClick(1018);
    EXPECT_EQ(page.Text(1038), "70");
    // The slider sets random's speed to 90; switching back shows float's 40, and Ok stores each
    // speed under its own name.
    page.UserScroll(1026, 90);
    page.UserClick(1017);
    EXPECT_EQ(page.Text(1038), "40");
    sheet->Press(Button::Ok);
    EXPECT_EQ(Stored("FloatSpeed"), "40");
    EXPECT_EQ(Stored("RandomSpeed"), "90");
}

TEST_F(PagesTest, TypedSpeedIsClampedAtOnceAndReportedOnLeavingTheEdit)
{
    settings.m_nDefaultSize = 1;
    settings.m_nMovement = 1;
    platform::DialogControls& page = Open(Kind::DefaultOptions);
    // Typing 150 clamps the slider to 100 at once but leaves the text as typed and reports nothing
    // until focus leaves the edit.
    page.UserType(1038, "150");
    EXPECT_EQ(page.Position(1026), 100);
    EXPECT_EQ(page.Text(1038), "150");
    EXPECT_TRUE(dialogs.messages.empty());
    page.UserLeave(1038);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.back().text, "Enter an integer between 0 and 100.");
    sheet->Press(Button::Cancel);
}

TEST_F(PagesTest, KeepSiteDataBoxShowsAndStoresTheSetting)
{
    // Runs with both stored values so the click is seen turning 1 into 0 and 0 into 1; the reset
    // makes the page load each new value.
    for (int stored : { 1, 0 }) {
        settings.m_bKeepSiteData = stored;
        sheet.reset();
        platform::DialogControls& page = Open(Kind::DefaultOptions);
        EXPECT_EQ(page.Check(1210), stored);
        EXPECT_TRUE(page.IsEnabled(1210));
        page.UserClick(1210);
        sheet->Press(Button::Ok);
        EXPECT_EQ(Stored("KeepSiteData"), std::to_string(1 - stored));
    }
}

// Adding a setting touches only the table and the layout: whatever control the table gives it,
// the user's change enables Apply without a handler that names the control.
TEST_F(PagesTest, EverySettingsControlEnablesApplyFromTheTableAlone)
{
    using ControlKind = SettingControl::Kind;
    int tried = 0;
    // Settings without a control are skipped; for each other one a fresh sheet finds the page
    // whose layout id matches the table's page.
    for (const SettingInfo& info : AllSettings()) {
        const SettingControl& control = info.control;
        if (control.kind == ControlKind::None)
            continue;
        sheet.reset();
        CMainDialog& dialog = OpenSheet();
        const auto kinds = dialog.PageKinds();
        auto kind = std::find_if(kinds.begin(), kinds.end(),
            [&](Kind k) { return dialog.Page(k).Layout().id == control.page; });
        ASSERT_NE(kind, kinds.end()) << info.name;
        platform::DialogControls& page = Open(*kind);
        // Apply must be off before the change, so only this control's change can turn it on.
        ASSERT_FALSE(sheet->ApplyEnabled()) << info.name;
        // Showing and enabling are each page's own rules; here only the change matters.
        for (int i = 0; i < control.count; ++i) {
            page.Show(control.id + i, true);
            page.Enable(control.id + i, true);
        }
        // A check box is clicked; a radio group gets its last button, id plus count minus one; a
        // combo moves to item 1, or to 0 if already on 1; an edit gets low plus one for limited
        // non-text settings (low 1 gives "2"), otherwise "typed", with a 0 appended when the text
        // already matches, so the text always changes.
        switch (control.kind) {
        case ControlKind::Check:
            page.UserClick(control.id);
            break;
        case ControlKind::Radio:
            page.UserClick(control.id + control.count - 1);
            break;
        case ControlKind::Combo:
            page.UserSelect(control.id, page.Selection(control.id) == 1 ? 0 : 1);
            break;
        default: {
            const std::string typed = info.accepts.Limited() && info.kind != SettingInfo::Kind::Text
                ? std::to_string(info.accepts.low + 1)
                : "typed";
            page.UserType(control.id, page.Text(control.id) == typed ? typed + "0" : typed);
        }
        }
        EXPECT_TRUE(sheet->ApplyEnabled()) << info.name;
        ++tried;
    }
    // More than 40 settings must be tried, so a table whose entries had lost their controls could
    // not pass by skipping them.
    EXPECT_GT(tried, 40);
}

TEST_F(PagesTest, DownloadManagerPortAndSecretAreEditedOnTheMarqueePage)
{
    constexpr int kShowStatus = IDC_SHOW_DOWNLOADS, kPort = IDC_DOWNLOAD_MANAGER_PORT, kSecret = IDC_DOWNLOAD_MANAGER_SECRET;
    settings.m_strDownloadManagerSecret = "old-secret";
    platform::DialogControls& page = Open(Kind::Marquee);
    // The port edit shows 6800 but, like the secret edit, stays disabled until the status check is
    // clicked.
    EXPECT_EQ(page.Text(kPort), "6800");
    EXPECT_FALSE(page.IsEnabled(kPort)) << "only while the status is shown";
    EXPECT_FALSE(page.IsEnabled(kSecret));
    const platform::ControlTemplate* secretEdit = sheet->Page(Kind::Marquee).Layout().Find(kSecret);
    ASSERT_NE(secretEdit, nullptr);
    EXPECT_TRUE(secretEdit->HasStyle("ES_PASSWORD")) << "the secret is never shown in the clear";

    page.UserClick(kShowStatus);
    EXPECT_TRUE(page.IsEnabled(kPort));
    EXPECT_TRUE(page.IsEnabled(kSecret));

    struct Case {
        std::string port;
        std::string message; // empty: taken
    };
    const Case cases[] = {
        { "0", "Enter an integer between 1 and 65535." },
        { "65536", "Enter an integer between 1 and 65535." },
        { "", "Enter a positive integer." },
        { "7010", "" },
    };
    // Each row types a port and a secret, then presses Apply; a refused port shows its message and
    // nothing is stored, and only the last row, 7010, is saved.
    for (const Case& c : cases) {
        dialogs.messages.clear();
        page.UserType(kPort, c.port);
        page.UserType(kSecret, "new-secret");
        sheet->Press(Button::Apply);
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs.messages.empty()) << c.port;
        } else {
            ASSERT_FALSE(dialogs.messages.empty()) << c.port;
            EXPECT_EQ(dialogs.messages.back().text, c.message);
            EXPECT_EQ(Stored("DownloadManagerPort"), "") << "nothing is saved while a field is refused";
        }
    }
    EXPECT_EQ(Stored("DownloadManagerPort"), "7010");
    EXPECT_EQ(Stored("DownloadManagerSecret"), "new-secret");
    // The status check clicked above is stored as well, as 1.
    EXPECT_EQ(Stored("ShowGetRight"), "1");
}

TEST_F(PagesTest, FullScreenDisablesMovementButKeepsItsValues)
{
    settings.m_nDefaultSize = 0;
    settings.m_nMovement = 1;
    context.m_facts.m_nMonitorCount = 1;
    platform::DialogControls& page = Open(Kind::DefaultOptions);
    // Full-screen size disables the movement and speed controls, yet the movement choice still
    // shows as checked.
    for (int id : { 1189, 1017, 1018, 1019, 1026, 1038 })
        EXPECT_FALSE(page.IsEnabled(id)) << id;
    EXPECT_EQ(page.Check(1018), 1);
    EXPECT_FALSE(page.IsEnabled(1191)) << "one monitor";
    // Selecting item 2 of combo 1003 enables the slider again, so the disabling follows that
    // choice.
    page.UserSelect(1003, 2);
    EXPECT_TRUE(page.IsEnabled(1026));
}

TEST_F(PagesTest, ScrollStepAcceptsFiveHundredNotMore)
{
    platform::DialogControls& page = Open(Kind::PageScrolling);
    // 500 is the top of the range and passes without a message; 501 gives the range message, and
    // an empty edit gives the plain integer message.
    page.UserType(1173, "500");
    EXPECT_TRUE(dialogs.messages.empty());
    page.UserType(1173, "501");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.back().text, "Enter an integer between 1 and 500.");
    page.UserType(1173, "");
    EXPECT_EQ(dialogs.messages.back().text, "Enter an integer.");
}

TEST_F(PagesTest, AutomaticScrollingEnablesItsControls)
{
    settings.m_bEnableAutoScroll = 0;
    platform::DialogControls& page = Open(Kind::PageScrolling);
    for (int id : { 1178, 1176, 1177, 1180, 1181, 1179, 1003 })
        EXPECT_FALSE(page.IsEnabled(id)) << id;
    EXPECT_TRUE(page.IsEnabled(1173));
    // The auto-scroll check enables its group; typing 0, below the slider's range, leaves the
    // slider at its lowest position, 1.
    page.UserClick(1041);
    EXPECT_TRUE(page.IsEnabled(1176));
    page.UserType(1177, "0");
    EXPECT_EQ(page.Position(1176), 1) << "the slider stops at its end";
}

TEST_F(PagesTest, MarqueeOffDisablesEverythingElse)
{
    settings.m_bShowTicker = 1;
    platform::DialogControls& page = Open(Kind::Marquee);
    EXPECT_TRUE(page.IsEnabled(1070));
    // Turning the marquee off disables its other controls but leaves the switch itself enabled, so
    // it can be turned back on.
    page.UserClick(1056);
    for (int id : { 1070, 1073, 1159, 1057, 1163, 1000 })
        EXPECT_FALSE(page.IsEnabled(id)) << id;
    EXPECT_TRUE(page.IsEnabled(1056));
}

TEST_F(PagesTest, LanguageRebuildsDateExamplesAndGoesToTheRecordAtOnce)
{
    // Date format 3 must survive the rebuild: after the language changes to 5 the date examples
    // are refilled and the selection is still 3.
    settings.m_nDateFormat = 3;
    platform::DialogControls& page = Open(Kind::Marquee);
    EXPECT_EQ(page.State(1060).items.size(), 9u);
    EXPECT_EQ(page.State(1060).items[2], "date2/0");
    page.UserSelect(1075, 5);
    EXPECT_EQ(settings.m_nDateLanguage, 5);
    EXPECT_EQ(page.State(1060).items[2], "date2/5");
    EXPECT_EQ(page.Selection(1060), 3);
    EXPECT_EQ(page.State(1061).items[0], "time0/0") << "time examples keep their language";
}

TEST_F(PagesTest, FontAndColourChoicesGoToTheRecord)
{
    platform::DialogControls& page = Open(Kind::Marquee);
    // No font answer is queued, so the font dialog is cancelled and the face name stays Arial.
    page.UserClick(1070); // cancelled
    EXPECT_EQ(settings.m_strFaceName, "Arial");
    EXPECT_TRUE(sheet->ApplyEnabled()) << "a cancelled font dialog still marks the page";

    dialogs.fontAnswers.push_back(platform::FontChoice { "DejaVu Sans", -30, 700, false, true });
    // The chosen face, weight and underline go straight to the record without pressing Apply.
    page.UserClick(1070);
    EXPECT_EQ(settings.m_strFaceName, "DejaVu Sans");
    EXPECT_EQ(settings.m_nWeight, 700);
    EXPECT_EQ(settings.m_nUnderline, 1);

    dialogs.colorAnswers.push_back(0x00336699);
    // The colour answer reaches both the record and the swatch control 1076.
    page.UserClick(1159);
    EXPECT_EQ(settings.m_nBackColor, 0x00336699);
    EXPECT_EQ(page.State(1076).color, 0x00336699);
}

TEST_F(PagesTest, MarqueeSpeedRangeIsCheckedOnTransfer)
{
    platform::DialogControls& page = Open(Kind::Marquee);
    // One above the upper limit of 10 is refused as soon as it is typed.
    page.UserType(1163, "11");
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, "Enter an integer between 1 and 10.");
}

TEST_F(PagesTest, SelectUrlReturnsTheAddressOrKeepsTheOldOne)
{
    settings.m_bShowRemoteMessage = 1;
    settings.m_strRemoteMessage = "http://old.example/";
    platform::DialogControls& page = Open(Kind::Marquee);
    // The first script checks that the dialog is prefilled with the current address, then cancels,
    // which leaves the page text unchanged.
    dialogs.dialogScripts.push_back([](platform::DialogLogic& d) {
        EXPECT_EQ(d.Layout().caption, "Remote text message");
        EXPECT_EQ(d.Controls().Text(1154), "Please enter the URL of the remote text message:");
        EXPECT_EQ(d.Controls().Text(1001), "http://old.example/");
        d.Controls().UserClick(platform::IDCANCEL);
    });
    page.UserClick(1148);
    EXPECT_EQ(page.Text(1001), "http://old.example/");

    dialogs.dialogScripts.push_back([](platform::DialogLogic& d) {
        d.Controls().UserType(1001, "http://new.example/");
        d.Controls().UserClick(platform::IDOK);
    });
    page.UserClick(1148);
    EXPECT_EQ(page.Text(1001), "http://new.example/");
}

TEST_F(PagesTest, BothFrequencyFieldsZeroMakesOneHour)
{
    settings.m_bEnableRemoteUpdate = 1;
    platform::DialogControls& page = Open(Kind::AdminOptions);
    // With both frequency fields at zero, 1 hour is used instead: edit 1152 shows 1 and the page's
    // values hold 1.
    page.UserType(1150, "0");
    EXPECT_EQ(page.Text(1152), "1");
    EXPECT_EQ(sheet->AdminPage().Values().m_nEditRemoteUpdateHours, 1);
}

TEST_F(PagesTest, RequirePasswordWithoutPasswordKeepsThePageInFront)
{
    platform::DialogControls& page = Open(Kind::AdminOptions);
    EXPECT_FALSE(page.IsEnabled(1166));
    // Requiring a password while none is set enables the Set Password button, and the page refuses
    // to be left, or closed with Ok, until one is set.
    page.UserClick(1165);
    EXPECT_TRUE(page.IsEnabled(1166));
    EXPECT_EQ(page.Text(1166), "Set &Password");
    EXPECT_FALSE(sheet->SelectPage(0));
    EXPECT_EQ(dialogs.messages.back().text, "A password must be set to use this option.");
    EXPECT_EQ(dialogs.messages.back().title, "Error");
    sheet->Press(Button::Ok);
    EXPECT_EQ(sheet->EndResult(), 0);
}

TEST_F(PagesTest, SetPasswordChecksTheCurrentOneAndTheConfirmation)
{
    settings.m_strSetPassword = "enc:old";
    settings.m_bRequirePassword = 1;
    platform::DialogControls& page = Open(Kind::AdminOptions);
    EXPECT_EQ(page.Text(1166), "Change &Password");

    // Each attempt queues a script that types the current, new and confirm fields and presses OK,
    // then opens the password dialog.
    auto attempt = [&](std::string current, std::string next, std::string confirm) {
        dialogs.dialogScripts.push_back([=](platform::DialogLogic& d) {
            d.Controls().UserType(1000, current);
            d.Controls().UserType(1001, next);
            d.Controls().UserType(1002, confirm);
            d.Controls().UserClick(platform::IDOK);
        });
        page.UserClick(1166);
    };
    // The failures come in order: wrong current password, empty new password, and a confirmation
    // that differs only in case; none of them changes the stored form.
    attempt("bad", "new", "new");
    EXPECT_EQ(dialogs.messages.back().text, "The Current Password is incorrect.");
    attempt("old", "", "");
    EXPECT_EQ(dialogs.messages.back().text, "Please enter a password.");
    attempt("old", "new", "neW");
    EXPECT_EQ(dialogs.messages.back().text, "The New Password and Confirmed Password do not match.");
    EXPECT_EQ(settings.m_strSetPassword, "enc:old");
    attempt("old", "new", "new");
    EXPECT_EQ(settings.m_strSetPassword, "enc:new");
    // Longer passwords have no stored form: the edits take no more than that.
    attempt("new", std::string(249, 'x'), std::string(249, 'x'));
    // The 249 typed characters are cut to 248 by the edits, so the stored form holds 248 of them.
    EXPECT_EQ(settings.m_strSetPassword, "enc:" + std::string(248, 'x'));
}

TEST_F(PagesTest, UserWhoCannotWriteCommonSettingsSeesTheElevationControls)
{
    // Without write access to common settings the checkbox is disabled and marked with an
    // asterisk; the elevation control asks for Page3 and closes the sheet with IDCANCEL.
    context.m_facts.m_bCanUserWriteGlobal = false;
    platform::DialogControls& page = Open(Kind::AdminOptions);
    EXPECT_EQ(page.Text(1162), "Make all settings common for all users on this computer*");
    EXPECT_FALSE(page.IsEnabled(1162));
    EXPECT_TRUE(page.IsVisible(1195));
    page.UserClick(1195);
    EXPECT_EQ(services.elevatedPages, std::vector<std::string> { "Page3" });
    EXPECT_EQ(sheet->EndResult(), platform::IDCANCEL);
}

TEST_F(PagesTest, UpdateNowRunsInTheBackgroundWithItsButtonShowingIt)
{
    settings.m_bEnableRemoteUpdate = 1;
    settings.m_strRemoteUpdateURL = "http://127.0.0.1:9/config.txt";
    platform::DialogControls& page = Open(Kind::AdminOptions);
    page.UserType(1000, "http://127.0.0.1:9/other.txt");
    // Update Now saves the sheet first, then starts the update with the address as typed and shows
    // its progress on the disabled button.
    page.UserClick(1188);
    EXPECT_EQ(services.updateAddresses, std::vector<std::string> { "http://127.0.0.1:9/other.txt" }) << "the address as typed";
    EXPECT_EQ(Stored("RemoteUpdateURL"), "http://127.0.0.1:9/other.txt") << "the sheet is saved first";
    EXPECT_EQ(page.Text(1188), "Updating...");
    EXPECT_FALSE(page.IsEnabled(1188));
    page.UserClick(1188);
    EXPECT_EQ(services.updateAddresses.size(), 1u) << "a disabled button starts nothing";

    // pendingUpdate is the completion held by the fake services; calling it restores the button's
    // text and enables it again.
    ASSERT_TRUE(services.pendingUpdate);
    services.pendingUpdate();
    EXPECT_EQ(page.Text(1188), "Update Now");
    EXPECT_TRUE(page.IsEnabled(1188));
}

TEST_F(PagesTest, UpdateNowThatEndsAtOnceLeavesTheButtonAlone)
{
    // Covers both a start that is only recorded and one that never starts: each time the button
    // must end in its normal state, and clicking 1191 first turns NoCRCCheck from 1 to 0, which
    // shows that Update Now saved the sheet.
    for (auto start : { CConfigServices::UpdateStart::Recorded, CConfigServices::UpdateStart::NotStarted }) {
        services.updateStart = start;
        settings.m_bEnableRemoteUpdate = 1;
        settings.m_bNoCRCCheck = 1;
        sheet.reset();
        platform::DialogControls& page = Open(Kind::AdminOptions);
        page.UserClick(1191);
        page.UserClick(1188);
        EXPECT_EQ(page.Text(1188), "Update Now");
        EXPECT_TRUE(page.IsEnabled(1188));
        EXPECT_EQ(Stored("NoCRCCheck"), "0") << "Update Now saves even when no download starts";
    }
}

TEST_F(PagesTest, UpdateFinishingAfterTheSheetClosedIsHarmless)
{
    settings.m_bEnableRemoteUpdate = 1;
    platform::DialogControls& page = Open(Kind::AdminOptions);
    page.UserClick(1188);
    ASSERT_TRUE(services.pendingUpdate);
    // The completion runs after the sheet is destroyed; the test passes as long as that call does
    // no harm.
    sheet.reset();
    services.pendingUpdate();
}

TEST_F(PagesTest, GenerateConfigFileSavesAndReports)
{
    platform::DialogControls& page = Open(Kind::AdminOptions);
    // With no file answer queued the save dialog is cancelled, the failure message is shown and no
    // file is written.
    page.UserClick(1163);
    EXPECT_EQ(dialogs.messages.back().text, "The configuration file was NOT SAVED!");
    EXPECT_TRUE(services.writtenConfigFiles.empty());

    dialogs.fileAnswers.push_back(std::string("/tmp/cfg/remote.txt"));
    page.UserClick(1163);
    EXPECT_EQ(dialogs.messages.back().text, "The configuration file was saved.");
    EXPECT_EQ(services.writtenConfigFiles.count("/tmp/cfg/remote.txt"), 1u);
    EXPECT_EQ(settings.m_strLastSaveListDir, "/tmp/cfg");
    EXPECT_EQ(dialogs.fileRequests.back().filters.front().name, "QOR Remote Configuration File (*.txt)");

    // With the services refusing to write, a chosen path still ends in the failure message.
    services.configFileWritable = false;
    dialogs.fileAnswers.push_back(std::string("/nowhere/remote.txt"));
    page.UserClick(1163);
    EXPECT_EQ(dialogs.messages.back().text, "The configuration file was NOT SAVED!");
}

TEST_F(PagesTest, AboutLinksOpenTheirAddressesAndExplainFailures)
{
    platform::DialogControls& page = Open(Kind::About);
    // Each link's tooltip is its address, and opening one switches it to the visited colour.
    EXPECT_EQ(page.State(1051).tooltip, context.m_facts.m_strWebsite) << "a link shows its address";
    EXPECT_TRUE(page.State(1050).tooltip.starts_with("mailto:")) << page.State(1050).tooltip;
    page.UserClick(1051);
    ASSERT_EQ(services.openedAddresses.size(), 1u);
    EXPECT_EQ(services.openedAddresses.back(), context.m_facts.m_strWebsite);
    EXPECT_EQ(page.State(1051).color, 0x8B1A55) << "visited colour";

    // With openResult set to 2 the mail link's open fails, so the message carries that result's
    // text and one beep sounds.
    services.openResult = 2;
    page.UserClick(1050);
    EXPECT_TRUE(services.openedAddresses.back().starts_with("mailto:"));
    EXPECT_EQ(dialogs.messages.back().text, "Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_EQ(dialogs.beeps, 1);
    // A failure on control 1053 shows a different message.
    page.UserClick(1053);
    EXPECT_EQ(dialogs.messages.back().text, "Unable to lauch your Internet Browser.");
}

} // namespace
} // namespace qor::testing
