#include "platform/linux/RegFileFormat.h"

#include <gtest/gtest.h>

namespace qor::platform {
namespace {

TEST(RegFileFormatTest, SerializedValuesParseBackIdentically)
{
    std::vector<NamedRegValue> values = {
        { "Text", MakeStringValue("a \"b\" \\c") },
        { "Ctl", MakeStringValue("x\ny") },
        { "Num", MakeDwordValue(0xFFFFFFE8) },
        { "Bin", MakeBinaryValue({ 0, 1, 255 }) },
        { "Empty", MakeBinaryValue({}) },
        { "Name \"with\" quotes", MakeStringValue("") },
    };
    std::vector<NamedRegValue> parsed = RegFileFormat::Parse(RegFileFormat::Serialize("HKEY_CURRENT_USER\\K", values));
    ASSERT_EQ(parsed.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(parsed[i].name, values[i].name);
        EXPECT_EQ(parsed[i].value.type, values[i].value.type) << values[i].name;
        EXPECT_EQ(parsed[i].value.data, values[i].value.data) << values[i].name;
    }
}

TEST(RegFileFormatTest, DamagedLinesAreSkipped)
{
    struct Case {
        std::string_view text;
        size_t readable;
    };
    const Case cases[] = {
        { "", 0 },
        { "\"A\"=dword:00000001", 1 },
        { "\"A\"=dword:00000001\r\n\"B\"=\"x\"\r\n", 2 },
        { "\"A\"=dword:0000001", 0 },
        { "\"A\"=dword:0000000g", 0 },
        { "\"A\"=\"unterminated", 0 },
        { "\"A\"=\"x\"trailing", 0 },
        { "\"A\"=hex:0", 0 },
        { "\"A\"=hex:00,", 0 },
        { "\"A\"=hex:00;01", 0 },
        { "\"A\" = \"spaced\"", 0 },
        { "\"A", 0 },
        { "\"A\\", 0 },
        { "=\"x\"", 0 },
        { "[HKEY_CURRENT_USER\\x]\nWindows Registry Editor Version 5.00\n\"B\"=hex(1):41", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegFileFormat::Parse(c.text).size(), c.readable) << c.text;
}

TEST(RegFileFormatTest, NamesCompareWithoutAsciiCase)
{
    EXPECT_TRUE(RegFileFormat::NamesEqual("ClipList", "CLIPLIST"));
    EXPECT_FALSE(RegFileFormat::NamesEqual("ClipList", "ClipLis"));
    EXPECT_FALSE(RegFileFormat::NamesEqual("Ä", "ä")) << "only ASCII letters fold";
}

} // namespace
} // namespace qor::platform
