#include "platform/DialogControls.h"
#include "saver/config/ConfigContext.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using platform::ControlKind;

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
        ASSERT_NE(found, layouts.end()) << c.id;
        EXPECT_EQ(found->second.caption, c.caption);
        EXPECT_FALSE(found->second.controls.empty()) << c.id;
        if (c.isPage) {
            EXPECT_EQ(found->second.width, 361) << c.id;
            EXPECT_EQ(found->second.height, 178) << c.id;
        }
        for (const auto& control : found->second.controls) {
            EXPECT_LE(control.x + control.width, found->second.width + 1) << c.id << " control " << control.id;
            EXPECT_LE(control.y + control.height, found->second.height + 1) << c.id << " control " << control.id;
        }
    }
}

TEST(DialogLayoutTest, ControlsHaveTheirKindsTextsAndInitialStates)
{
    const auto& layouts = DialogLayouts();
    const auto* list = layouts.at(131).Find(1133);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, ControlKind::ListView);
    EXPECT_EQ(layouts.at(131).Find(1036)->text, "Af&ter");
    EXPECT_EQ(layouts.at(131).Find(1009)->kind, ControlKind::DefPushButton);
    EXPECT_EQ(layouts.at(106).Find(1176)->kind, ControlKind::Slider);
    EXPECT_EQ(layouts.at(106).Find(1172)->kind, ControlKind::Spin);
    EXPECT_EQ(layouts.at(173).controls.back().text,
        "*Please note:  You must enable password protection via the Windows \"Display Properties\" menu.");
    EXPECT_TRUE(layouts.at(175).Find(1000)->HasStyle("ES_PASSWORD"));

    platform::DialogControls admin(layouts.at(174));
    EXPECT_FALSE(admin.IsEnabled(1162)) << "disabled in the layout";
    EXPECT_FALSE(admin.IsVisible(1192)) << "hidden in the layout";
    EXPECT_FALSE(admin.IsVisible(1193));
    EXPECT_TRUE(admin.IsVisible(1188));
}

TEST(DialogLayoutTest, RadiosOfOneGroupExcludeEachOther)
{
    platform::DialogControls page(DialogLayouts().at(131));
    page.UserClick(1035);
    page.UserClick(1037);
    EXPECT_EQ(page.Check(1035), 0);
    EXPECT_EQ(page.Check(1036), 0);
    EXPECT_EQ(page.Check(1037), 1);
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
