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

// Many names, some repeated in another case: each keeps its first position and its last value.
TEST(RegFileFormatTest, RepeatedNamesKeepTheirPlaceAndTheirLastValue)
{
    std::string text = "Windows Registry Editor Version 5.00\n\n[K]\n";
    for (int i = 0; i < 5000; ++i)
        text += "\"Name" + std::to_string(i) + "\"=dword:00000001\n";
    text += "\"NAME17\"=dword:00000002\n\"name4999\"=\"text\"\n\"Name0\"=dword:00000003\n";

    std::vector<NamedRegValue> values = RegFileFormat::Parse(text);
    ASSERT_EQ(values.size(), 5000u);
    struct Case {
        size_t index;
        RegValue value;
    };
    const Case cases[] = {
        { 0, MakeDwordValue(3) },
        { 1, MakeDwordValue(1) },
        { 17, MakeDwordValue(2) },
        { 4999, MakeStringValue("text") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(values[c.index].name, "Name" + std::to_string(c.index)) << "the first spelling stays";
        EXPECT_EQ(values[c.index].value.type, c.value.type) << c.index;
        EXPECT_EQ(values[c.index].value.data, c.value.data) << c.index;
    }
}

TEST(RegFileFormatTest, NamesCompareWithoutAsciiCase)
{
    EXPECT_TRUE(RegFileFormat::NamesEqual("ClipList", "CLIPLIST"));
    EXPECT_FALSE(RegFileFormat::NamesEqual("ClipList", "ClipLis"));
    EXPECT_FALSE(RegFileFormat::NamesEqual("Ä", "ä")) << "only ASCII letters fold";
}

} // namespace
} // namespace qor::platform
