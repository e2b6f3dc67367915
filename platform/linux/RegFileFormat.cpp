/*
 * Reads and writes one key's values as registry export text. Parse splits the text into lines,
 * reads each line's quoted name and its data (quoted text, dword:, hex: or hex(1):), and keeps one
 * entry per case-folded name. Serialize writes the header and key line, then one line per value in
 * the given order. It writes texts with control characters as hex(1): so that Parse gives back the
 * same type and bytes.
 */
#include "platform/linux/RegFileFormat.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace qor::platform {

namespace {

constexpr std::string_view kFileHeader = "Windows Registry Editor Version 5.00";

// Only A to Z are folded; every other byte, including those of multi-byte UTF-8 characters, stays
// as it is, so names that differ outside ASCII never match.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string FoldCase(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted, backslash-escaped text starting at `pos` (which must hold the opening quote).
std::optional<std::string> ReadQuoted(std::string_view line, size_t& pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    std::string out;
    ++pos;
    for (;;) {
        // Plain runs are copied whole: display lists make values of hundreds of kilobytes.
        size_t special = line.find_first_of("\\\"", pos);
        if (special == std::string_view::npos)
            return std::nullopt; // no closing quote: a truncated line
        out.append(line.substr(pos, special - pos));
        pos = special;
        if (line[pos] == '"') {
            ++pos;
            return out;
        }
        if (++pos >= line.size())
            return std::nullopt;
        out.push_back(line[pos++]);
    }
}

// Takes exactly two hex digits per byte, with single commas between bytes: "01,ff" gives 0x01 and
// 0xff, while "1,02", "01,,02" and a trailing comma fail the whole value. An empty text gives no
// bytes, which is what AppendHex writes for an empty value.
std::optional<std::vector<uint8_t>> ReadHexBytes(std::string_view text)
{
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    while (pos < text.size()) {
        if (pos + 2 > text.size())
            return std::nullopt;
        int high = HexDigit(text[pos]), low = HexDigit(text[pos + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(uint8_t(high << 4 | low));
        pos += 2;
        if (pos < text.size()) {
            if (text[pos] != ',' || pos + 1 == text.size())
                return std::nullopt;
            ++pos;
        }
    }
    return bytes;
}

std::optional<RegValue> ReadData(std::string_view data)
{
    if (!data.empty() && data.front() == '"') {
        size_t pos = 0;
        auto text = ReadQuoted(data, pos);
        // The quoted text must end the line; anything after the closing quote rejects the value.
        if (!text || pos != data.size())
            return std::nullopt;
        return MakeStringValue(*text);
    }
    if (data.starts_with("dword:")) {
        std::string_view digits = data.substr(6);
        // Exactly eight digits are read, most significant first: dword:0000000f gives 15.
        if (digits.size() != 8)
            return std::nullopt;
        uint32_t number = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0)
                return std::nullopt;
            number = number << 4 | uint32_t(d);
        }
        return MakeDwordValue(number);
    }
    if (data.starts_with("hex:")) {
        auto bytes = ReadHexBytes(data.substr(4));
        if (!bytes)
            return std::nullopt;
        return MakeBinaryValue(std::move(*bytes));
    }
    if (data.starts_with("hex(1):")) {
        auto bytes = ReadHexBytes(data.substr(7));
        if (!bytes)
            return std::nullopt;
        // hex(1): brings back a text that was written as bytes, keeping its type as String.
        return RegValue { RegType::String, std::move(*bytes) };
    }
    return std::nullopt;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (;;) {
        size_t special = text.find_first_of("\\\"");
        out.append(text.substr(0, special));
        if (special == std::string_view::npos)
            break;
        out.push_back('\\');
        out.push_back(text[special]);
        text.remove_prefix(special + 1);
    }
    out.push_back('"');
}

void AppendHex(std::string& out, const std::vector<uint8_t>& bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 15]);
    }
}

bool HasControlCharacter(const std::vector<uint8_t>& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x20 || b == 0x7f; });
}

} // namespace

bool RegFileFormat::NamesEqual(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::vector<NamedRegValue> RegFileFormat::Parse(std::string_view text)
{
    std::vector<NamedRegValue> values;
    std::unordered_map<std::string, size_t> positions;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        // Lines that do not open with a quoted name followed by '=' fail here and are skipped.
        // These include the header, the [key] line and blank lines.
        size_t pos = 0;
        auto name = ReadQuoted(line, pos);
        if (!name || pos >= line.size() || line[pos] != '=')
            continue;
        auto value = ReadData(line.substr(pos + 1));
        if (!value)
            continue;
        // A later line for the same name replaces the earlier one, found through its folded name
        // so that a file of many names is read in linear time.
        auto [same, added] = positions.try_emplace(FoldCase(*name), values.size());
        // The first spelling of a name stays, at its first position, with the last value:
        // "A"=dword:00000001 followed by "a"=hex:02 gives one entry named A that holds the byte
        // 02.
        if (added)
            values.push_back({ std::move(*name), std::move(*value) });
        else
            values[same->second].value = std::move(*value);
    }
    return values;
}

std::string RegFileFormat::Serialize(std::string_view keyHeader, const std::vector<NamedRegValue>& values)
{
    std::string out;
    // Every output opens with the header, a blank line and the bracketed key line, all of which
    // Parse skips as lines without a quoted name.
    out.append(kFileHeader).append("\n\n[").append(keyHeader).append("]\n");
    for (const NamedRegValue& v : values) {
        AppendQuoted(out, v.name);
        out.push_back('=');
        const std::vector<uint8_t>& data = v.value.data;
        switch (v.value.type) {
        case RegType::String:
            // A text holding a byte below 0x20 or 0x7f is written as hex(1): bytes; otherwise a
            // newline inside the quotes would split the line that Parse reads.
            if (HasControlCharacter(data)) {
                out.append("hex(1):");
                AppendHex(out, data);
            } else {
                AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            }
            break;
        case RegType::Dword: {
            // The first four bytes are read least significant first, and missing bytes count as
            // zero: bytes 0f 00 00 00 give dword:0000000f.
            uint32_t number = 0;
            for (size_t i = 0; i < 4 && i < data.size(); ++i)
                number |= uint32_t(data[i]) << (8 * i);
            // dword: plus eight hex digits and the terminator fit in 15 bytes.
            char digits[16];
            std::snprintf(digits, sizeof digits, "dword:%08x", number);
            out.append(digits);
            break;
        }
        case RegType::Binary:
            out.append("hex:");
            AppendHex(out, data);
            break;
        }
        out.push_back('\n');
    }
    return out;
}

} // namespace qor::platform
