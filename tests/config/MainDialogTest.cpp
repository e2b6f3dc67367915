/*
 * Drives the configuration property sheet through the fixture's fake context, settings record,
 * registry and services, checking which pages it builds and what each sheet button stores. Each
 * test opens the sheet with OpenSheet and acts on page controls through simulated user input. It
 * then presses a sheet button and reads back what reached the registry through Stored or
 * registry.writes. The blocked-page tests cover the password and rights forms that take the place
 * of the settings pages, including elevation and the switch to the full page set after a correct
 * password.
 */
#include "tests/config/ConfigFixture.h"

#include "saver/config/ClipsPropPage.h"
#include "saver/config/OnlyAdminPropPage.h"
#include "saver/config/PropertyPage.h"
#include "saver/config/RemoteUpdatePropPage.h"

namespace qor::testing {
namespace {

using Kind = CMainDialog::PageKind;
using Button = platform::SheetLogic::Button;

// Adds nothing to ConfigFixture; it only gives these tests their own suite name.
class MainDialogTest : public ConfigFixture { };

TEST_F(MainDialogTest, PageSetFollowsTheBlockedFlagsAndThePlatform)
{
    // One row per combination of blocking flags and platform, with the page kinds expected in
    // order: Password appears only in the 9x row, and either block cuts the set to Blocked and
    // About, or to About alone when the locked dialog is suppressed.
    struct Case {
        bool forRights, byPassword, noLockedDialog, win9x;
        std::vector<Kind> pages;
    } cases[] = {
        { false, false, false, false, { Kind::DisplayList, Kind::DefaultOptions, Kind::PageScrolling, Kind::AdminOptions, Kind::Marquee, Kind::About } },
        { false, false, false, true, { Kind::DisplayList, Kind::DefaultOptions, Kind::PageScrolling, Kind::AdminOptions, Kind::Marquee, Kind::Password, Kind::About } },
        { true, false, false, false, { Kind::Blocked, Kind::About } },
        { false, true, false, false, { Kind::Blocked, Kind::About } },
        { true, true, true, false, { Kind::About } },
    };
    // The flags are set on the shared fixture before each construction, so each row builds a fresh
    // dialog from its own facts, and every row expects the same title.
    for (const Case& c : cases) {
        context.m_facts.m_bBlockedForRights = c.forRights;
        context.m_facts.m_bBlockedByPassword = c.byPassword;
        context.m_facts.m_bWindows9x = c.win9x;
        settings.m_bNoLockedDialog = c.noLockedDialog;
        CMainDialog dialog(context);
        EXPECT_EQ(dialog.PageKinds(), c.pages);
        EXPECT_EQ(dialog.Title(), "Qorvane Screen Saver");
    }
}

TEST_F(MainDialogTest, OkWritesEveryValueAndCloses)
{
    CMainDialog& dialog = OpenSheet();
    // The count must start at zero so that the values checked below come from Ok alone.
    ASSERT_EQ(registry.writes(), 0);
    dialog.Page(Kind::DisplayList).Controls().UserType(1002, "30");
    dialog.Press(Button::Ok);
    EXPECT_EQ(dialog.EndResult(), platform::IDOK);
    EXPECT_EQ(Stored("ChangeTime"), "30");
    // Counts the settings the table marks as saved with the record; the two registry roots
    // together must hold exactly that many values, whichever root each one lands in.
    size_t saved = 0;
    for (const SettingInfo& info : AllSettings())
        saved += info.savedWithRecord;
    // MakeSettingsCommon is always kept machine-wide, every other value where it selects.
    EXPECT_EQ(registry.ValuesOf(platform::RegRoot::CurrentUser, CRegistryStore::kSettingsKey).size()
            + registry.ValuesOf(platform::RegRoot::LocalMachine, CRegistryStore::kSettingsKey).size(),
        saved);
    // Pins the number of saved settings at 70, so adding or removing one makes this test fail
    // until the expected count is updated.
    EXPECT_EQ(saved, 70u);
}

TEST_F(MainDialogTest, CancelWritesNothing)
{
    CMainDialog& dialog = OpenSheet();
    dialog.Page(Kind::DisplayList).Controls().UserType(1002, "30");
    // This click changes the record at once (see PagesTest), yet Cancel still leads to no registry
    // write at all.
    dialog.Page(Kind::DisplayList).Controls().UserClick(1145);
    dialog.Press(Button::Cancel);
    EXPECT_EQ(dialog.EndResult(), platform::IDCANCEL);
    EXPECT_EQ(registry.writes(), 0);
}

TEST_F(MainDialogTest, ClipListIsKeptWhenTheDisplayListWasNeverShown)
{
    const std::string list = "QORSSL3.00|<<0>>|One|http://one.example/|1|<<1>>|Two|http://two.example/|0|";
    settings.m_strClipList = list;
    // Opening on page 3 means the display list page is never created.
    CMainDialog& dialog = OpenSheet(3);
    EXPECT_FALSE(dialog.Page(Kind::DisplayList).IsCreated());
    // Changing the record after the sheet opened shows that Ok stores the record's current list
    // when the page was never shown.
    settings.m_strClipList = "changed behind the sheet";
    dialog.Press(Button::Ok);
    EXPECT_EQ(Stored("ClipList"), "changed behind the sheet") << "the sheet must not touch a list it never showed";
}

TEST_F(MainDialogTest, ClipListIsBuiltFromTheRowsOnceTheDisplayListWasShown)
{
    settings.m_strClipList = "QORSSL3.00|<<0>>|One|http://one.example/|1|<<1>>|Two|http://two.example/|0|";
    // Opening on page 0 creates the display list, so Ok builds the list string from its rows.
    CMainDialog& dialog = OpenSheet(0);
    platform::DialogControls& page = dialog.Page(Kind::DisplayList).Controls();
    ASSERT_EQ(page.State(CClipsPropPage::kList).rows.size(), 2u);
    // Selecting row 1 and moving it up swaps the two entries: each keeps its own name, address and
    // flag, while the numbered markers stay in order.
    page.UserSelect(CClipsPropPage::kList, 1);
    page.UserClick(1130); // Move Up
    dialog.Press(Button::Ok);
    EXPECT_EQ(Stored("ClipList"), "QORSSL3.00|<<0>>|Two|http://two.example/|0|<<1>>|One|http://one.example/|1|");
}

TEST_F(MainDialogTest, ApplyWritesAndDisablesApply)
{
    CMainDialog& dialog = OpenSheet();
    // Apply starts disabled on a freshly opened sheet and is enabled by the first edit.
    EXPECT_FALSE(dialog.ApplyEnabled());
    dialog.Page(Kind::DisplayList).Controls().UserType(1002, "45");
    EXPECT_TRUE(dialog.ApplyEnabled());
    dialog.Press(Button::Apply);
    EXPECT_EQ(Stored("ChangeTime"), "45");
    EXPECT_FALSE(dialog.ApplyEnabled());
    EXPECT_EQ(dialog.EndResult(), 0) << "Apply leaves the sheet open";
}

TEST_F(MainDialogTest, PreviewWritesStartsTheSaverAndStaysOpen)
{
    CMainDialog& dialog = OpenSheet();
    dialog.Page(Kind::DisplayList).Controls().UserType(1002, "50");
    // Preview stores the edited value before starting the saver, which is why Apply turns off and
    // why a later Cancel leaves the stored 50 in place.
    dialog.Press(Button::Preview);
    EXPECT_EQ(services.previews, 1);
    EXPECT_EQ(Stored("ChangeTime"), "50");
    EXPECT_FALSE(dialog.ApplyEnabled());
    dialog.Press(Button::Cancel);
    EXPECT_EQ(Stored("ChangeTime"), "50") << "Cancel keeps what Preview wrote";
}

TEST_F(MainDialogTest, ReloadShowsTheNewValuesAndClearsModifiedState)
{
    CMainDialog& dialog = OpenSheet();
    dialog.SelectPage(2);
    platform::DialogControls& scrolling = dialog.Page(Kind::PageScrolling).Controls();
    // A pending edit makes the reload's clearing of the modified state observable.
    scrolling.UserType(1173, "9");
    ASSERT_TRUE(dialog.ApplyEnabled());

    // Values written straight to the store stand for changes made outside the sheet; the reload
    // message makes the created pages show them.
    store.WriteProfileIntNew(false, "ScrollStep", 123, "");
    store.WriteProfileIntNew(false, "ChangeTime", 99, "");
    dialog.OnMessage(WM_SHEET_RELOAD, 2, 0);
    EXPECT_EQ(scrolling.Text(1173), "123");
    EXPECT_EQ(dialog.Page(Kind::DisplayList).Controls().Text(1002), "99");
    EXPECT_FALSE(dialog.Page(Kind::DefaultOptions).IsCreated()) << "pages never opened only take the values";
    EXPECT_FALSE(dialog.ApplyEnabled());
}

TEST_F(MainDialogTest, LeavingAPageWithAnInvalidFieldIsRefused)
{
    CMainDialog& dialog = OpenSheet();
    platform::DialogControls& clips = dialog.Page(Kind::DisplayList).Controls();
    // An out-of-range value is reported as soon as it is typed and focus returns to the edit;
    // SelectPage then returns false and page 0 stays active.
    clips.UserType(1002, "0");
    ASSERT_TRUE(MessageShown("Enter an integer between 1 and 100000."));
    EXPECT_EQ(clips.Focus(), 1002);
    EXPECT_FALSE(dialog.SelectPage(1));
    EXPECT_EQ(dialog.ActivePage(), 0);
}

TEST_F(MainDialogTest, OkWithAFieldThePageRefusesStoresNothingAndStaysOpen)
{
    CMainDialog& dialog = OpenSheet();
    platform::DialogControls& clips = dialog.Page(Kind::DisplayList).Controls();
    // The valid value typed first is not stored either: once the field holds a refused value, Ok
    // writes nothing and leaves the sheet open.
    clips.UserType(1002, "2");
    clips.UserType(1002, "0");
    dialog.Press(Button::Ok);
    EXPECT_EQ(dialog.EndResult(), 0);
    EXPECT_EQ(registry.writes(), 0) << "ChangeTime=" << Stored("ChangeTime");
    // Correcting the field lets the same Ok close the sheet and store the value.
    clips.UserType(1002, "20");
    dialog.Press(Button::Ok);
    EXPECT_EQ(dialog.EndResult(), platform::IDOK);
    EXPECT_EQ(Stored("ChangeTime"), "20");
}

TEST_F(MainDialogTest, ConfigForLabelsFollowWhereSettingsAreKept)
{
    CMainDialog& dialog = OpenSheet();
    EXPECT_EQ(dialog.ConfigForLabel(), "Configuration for:");
    EXPECT_EQ(dialog.ConfigForUser(), "HOST\\ann");
    dialog.SelectPage(3);
    // The click on the admin page changes where settings are kept; after Apply both the label and
    // the Stored lookup with its second argument follow that change.
    dialog.Page(Kind::AdminOptions).Controls().UserClick(1162);
    dialog.Press(Button::Apply);
    EXPECT_EQ(dialog.ConfigForUser(), "All users");
    EXPECT_EQ(Stored("ChangeTime", true), "15") << "Apply writes where MakeSettingsCommon now points";
}

TEST_F(MainDialogTest, RightPasswordSwapsInTheSettingsPages)
{
    settings.m_bRequirePassword = 1;
    settings.m_strSetPassword = "enc:secret";
    context.m_facts.m_bBlockedByPassword = true;
    CMainDialog& dialog = OpenSheet();
    COnlyAdminPropPage& blocked = dialog.BlockedPage();
    // Mode 2 goes with a visible password edit and a hidden elevation control; the rights test
    // below sees mode 1 with the reverse.
    EXPECT_EQ(blocked.m_nMode, 2);
    EXPECT_TRUE(blocked.Controls().IsVisible(1000));
    EXPECT_FALSE(blocked.Controls().IsVisible(1195));

    // A wrong password shows the retype message and clears the edit, and Ok does not close the
    // sheet.
    blocked.Controls().UserType(1000, "wrong");
    dialog.Press(Button::Ok); // Enter in the password box checks instead of closing
    EXPECT_EQ(dialog.EndResult(), 0);
    EXPECT_TRUE(MessageShown("The password is incorrect.  Please retype the password.  Letters in passwords must be typed using the correct case."));
    EXPECT_EQ(blocked.Controls().Text(1000), "");

    // The right password, confirmed by the click, replaces the Blocked page with the full settings
    // set and creates the display list page.
    blocked.Controls().UserType(1000, "secret");
    blocked.Controls().UserClick(1167);
    EXPECT_EQ(dialog.PageKinds(), (std::vector<Kind> { Kind::DisplayList, Kind::DefaultOptions, Kind::PageScrolling, Kind::AdminOptions, Kind::Marquee, Kind::About }));
    EXPECT_TRUE(dialog.Page(Kind::DisplayList).IsCreated());
}

TEST_F(MainDialogTest, RightsFormWinsAndOffersElevation)
{
    // With both blocks set the rights form wins, so mode 1 shows the shield elevation control and
    // no password edit.
    context.m_facts.m_bBlockedForRights = true;
    context.m_facts.m_bBlockedByPassword = true;
    CMainDialog& dialog = OpenSheet();
    COnlyAdminPropPage& blocked = dialog.BlockedPage();
    EXPECT_EQ(blocked.m_nMode, 1);
    EXPECT_TRUE(blocked.Controls().IsVisible(1195));
    EXPECT_TRUE(blocked.Controls().State(1195).shield);
    EXPECT_FALSE(blocked.Controls().IsVisible(1000)) << "no password is offered";

    // The first attempt is declined: the request names Page1, the settings are already written,
    // the sheet stays open and exactly one error message is shown.
    services.elevationSucceeds = false;
    blocked.Controls().UserClick(1195);
    EXPECT_EQ(services.elevatedPages, std::vector<std::string> { "Page1" });
    EXPECT_EQ(dialog.EndResult(), 0) << "a declined elevation leaves the sheet open";
    EXPECT_GT(registry.writes(), 0) << "the settings are saved before asking";
    ASSERT_EQ(dialogs.messages.size(), 1u) << "the user learns that nothing was elevated";
    EXPECT_EQ(dialogs.messages[0].title, "Error");
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);

    // An accepted elevation closes the sheet with IDCANCEL and shows no further message.
    services.elevationSucceeds = true;
    blocked.Controls().UserClick(1195);
    EXPECT_EQ(dialog.EndResult(), platform::IDCANCEL);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(MainDialogTest, BlockedWithoutLockedDialogWritesBackWhatWasLoaded)
{
    // The value is loaded into the record before the sheet opens, so Ok on the blocked sheet
    // writes the loaded 33 back unchanged.
    store.WriteProfileIntNew(false, "ChangeTime", 33, "");
    settings.LoadSettings(store);
    settings.m_bNoLockedDialog = 1;
    context.m_facts.m_bBlockedForRights = true;
    CMainDialog& dialog = OpenSheet();
    dialog.Press(Button::Ok);
    EXPECT_EQ(Stored("ChangeTime"), "33");
}

} // namespace
} // namespace qor::testing
