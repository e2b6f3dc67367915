/*
 * Checks the dialog layouts that DialogLayouts() builds from the dialog script, and the parser
 * behind them. One group checks every expected dialog for its caption, its size and controls that
 * stay inside it. Another checks control kinds, texts, styles and the initial enabled and visible
 * states seen through platform::DialogControls. A third checks that each setting names a control
 * of the right kind on its page. The last group feeds ParseDialogScript small scripts to show how
 * it resolves defined names and reports bad statements.
 */
#include "common/dialog/DialogControls.h"
#include "saver/config/ConfigContext.h"
#include "saver/settings/SettingsRecord.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using platform::ControlKind;

// Only property pages (isPage) share the fixed 361x178 size; the other dialogs are checked for
// caption, controls and bounds alone.
TEST(DialogLayoutTest, EveryDialogIsLaidOutWithItsCaption)
{
    struct Case {
        int id;
        const char* caption;
        bool isPage;
    } cases[] = {
        { 100, "About", true },
        { 106, "Page Scrolling", true },
        { 131, "Display List", true },
        { 132, "Default Options", true },
        { 147, "Marquee", true },
        { 173, "Password", true },
        { 174, "Admin Options", true },
        { 178, "Configuration Blocked", true },
        { 168, "Select Remote Message URL", false },
        { 169, "Enter Page/Image Information", false },
        { 172, "Append/Replace", false },
        { 175, "Dialog", false },
        { 180, "Directory Synchronization Settings", false },
    };
    const auto& layouts = DialogLayouts();
    for (const Case& c : cases) {
        auto found = layouts.find(c.id);
        // ASSERT stops the whole test at the first missing dialog, since the checks below
        // dereference the found entry.
        ASSERT_NE(found, layouts.end()) << c.id;
        EXPECT_EQ(found->second.caption, c.caption);
        EXPECT_FALSE(found->second.controls.empty()) << c.id;
        if (c.isPage) {
            EXPECT_EQ(found->second.width, 361) << c.id;
            EXPECT_EQ(found->second.height, 178) << c.id;
        }
        for (const auto& control : found->second.controls) {
            // One unit past the edge is tolerated: in the 361-wide page, a control at x 300 and 62
            // wide ends at 362 and passes, while 63 wide would fail.
            EXPECT_LE(control.x + control.width, found->second.width + 1) << c.id << " control " << control.id;
            EXPECT_LE(control.y + control.height, found->second.height + 1) << c.id << " control " << control.id;
        }
    }
}

TEST(DialogLayoutTest, ControlsHaveTheirKindsTextsAndInitialStates)
{
    const auto& layouts = DialogLayouts();
    // Find returns null for an id the layout lacks, which is why this first lookup is asserted
    // before use.
    const auto* list = layouts.at(131).Find(1133);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, ControlKind::ListView);
    EXPECT_EQ(layouts.at(131).Find(1036)->text, "Af&ter");
    EXPECT_EQ(layouts.at(131).Find(1009)->kind, ControlKind::DefPushButton);
    EXPECT_EQ(layouts.at(106).Find(1176)->kind, ControlKind::Slider);
    EXPECT_EQ(layouts.at(106).Find(1172)->kind, ControlKind::Spin);
    // The note is the last control of the Password page, so back() picks it without knowing its
    // id.
    EXPECT_EQ(layouts.at(173).controls.back().text,
        "*Please note:  You must enable password protection via the Windows \"Display Properties\" menu.");
    EXPECT_TRUE(layouts.at(175).Find(1000)->HasStyle("ES_PASSWORD"));

    // DialogControls starts from the layout's own styles, so the disabled and hidden flags written
    // in the script show up before anything is clicked.
    platform::DialogControls admin(layouts.at(174));
    EXPECT_FALSE(admin.IsEnabled(1162)) << "disabled in the layout";
    EXPECT_FALSE(admin.IsVisible(1192)) << "hidden in the layout";
    EXPECT_FALSE(admin.IsVisible(1193));
    EXPECT_TRUE(admin.IsVisible(1188));
}

TEST(DialogLayoutTest, RadiosOfOneGroupExcludeEachOther)
{
    platform::DialogControls page(DialogLayouts().at(131));
    // 1037 is clicked after 1035, so it must clear 1035; 1036 was never clicked and stays 0.
    page.UserClick(1035);
    page.UserClick(1037);
    EXPECT_EQ(page.Check(1035), 0);
    EXPECT_EQ(page.Check(1036), 0);
    EXPECT_EQ(page.Check(1037), 1);
}

TEST(DialogLayoutTest, EverySettingsControlIsOnItsPageWithItsKind)
{
    using Kind = SettingControl::Kind;
    const auto& layouts = DialogLayouts();
    for (const SettingInfo& info : AllSettings()) {
        const SettingControl& control = info.control;
        // Settings with no control are stored but never shown, so there is nothing to find on a
        // page.
        if (control.kind == Kind::None)
            continue;
        auto page = layouts.find(control.page);
        ASSERT_NE(page, layouts.end()) << info.name;
        // Check, Combo and Radio map to their own kinds; every other kind, including Secret and
        // Validated, must be a plain edit.
        ControlKind expected = control.kind == Kind::Check ? ControlKind::CheckBox
            : control.kind == Kind::Combo                  ? ControlKind::ComboBox
            : control.kind == Kind::Radio                  ? ControlKind::RadioButton
                                                           : ControlKind::Edit;
        // A setting owns count consecutive ids from id: with id 1035 and count 3, the controls
        // 1035, 1036 and 1037 must all exist and share the kind.
        for (int id = control.id; id < control.id + control.count; ++id) {
            const platform::ControlTemplate* found = page->second.Find(id);
            ASSERT_NE(found, nullptr) << info.name << " control " << id;
            EXPECT_EQ(found->kind, expected) << info.name << " control " << id;
        }
        if (control.kind == Kind::Secret) {
            EXPECT_TRUE(page->second.Find(control.id)->HasStyle("ES_PASSWORD")) << info.name << ": a secret is typed unseen";
        }
        // An edit that holds a number rather than text must carry a signed or unsigned range to
        // check what is typed.
        bool numberEdit = (control.kind == Kind::Edit || control.kind == Kind::Validated) && info.kind != SettingInfo::Kind::Text;
        if (numberEdit) {
            EXPECT_TRUE(info.accepts.kind == SettingAccepts::Kind::Signed || info.accepts.kind == SettingAccepts::Kind::Unsigned)
                << info.name << ": a number typed into an edit needs its range";
        }
        // Only Dword settings may use checks, combos, radios or validated edits; text settings are
        // typed in a plain or secret edit.
        if (info.kind != SettingInfo::Kind::Dword) {
            EXPECT_TRUE(control.kind == Kind::Edit || control.kind == Kind::Secret)
                << info.name << ": only numbers are checked, chosen or picked";
        }
    }
}

TEST(DialogLayoutTest, NamesDefinedInTheScriptStandForTheirIds)
{
    std::string error;
    // IDC_GO resolves through its hex #define to 0x20, while IDC_UNDEFINED is defined nowhere in
    // the script and the included header does not supply it.
    auto dialogs = platform::ParseDialogScript("#pragma once\n"
                                               "#define IDD_SMALL 5\n"
                                               "#define IDC_GO 0x20\n"
                                               "#include \"ControlIds.h\"\n"
                                               "IDD_SMALL DIALOGEX 0, 0, 10, 10\n"
                                               "BEGIN\n"
                                               "    PUSHBUTTON \"Go\", IDC_GO, 0, 0, 5, 5\n"
                                               "    PUSHBUTTON \"Lost\", IDC_UNDEFINED, 0, 0, 5, 5\n"
                                               "END\n",
        &error);
    ASSERT_EQ(dialogs.count(5), 1u);
    ASSERT_EQ(dialogs.at(5).controls.size(), 1u);
    EXPECT_EQ(dialogs.at(5).controls[0].id, 0x20);
    // The error names the 1-based line with its raw text; the unresolved control is dropped,
    // leaving only the first button.
    EXPECT_EQ(error, "line 8:     PUSHBUTTON \"Lost\", IDC_UNDEFINED, 0, 0, 5, 5") << "an unknown name is no id";
}

TEST(DialogLayoutTest, MalformedStatementsAreReported)
{
    std::string error;
    auto dialogs = platform::ParseDialogScript("5 DIALOGEX 0, 0, 10, 10\nBEGIN\n    PUSHBUTTON \"x\", 1\nEND\n", &error);
    EXPECT_EQ(error, "line 3:     PUSHBUTTON \"x\", 1");
    EXPECT_TRUE(dialogs.at(5).controls.empty());
}

} // namespace
} // namespace qor
