#include "tools/ctl/SettingsCommands.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>

namespace qor::ctl {

namespace {

// A DWORD is accepted in signed or unsigned 32-bit decimal ("-24" and "4294967272" are the same).
std::optional<int32_t> ParseDword(std::string_view text)
{
    int64_t number = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    if (number < INT32_MIN || number > int64_t(UINT32_MAX))
        return std::nullopt;
    return int32_t(uint32_t(number));
}

// A value as one unmistakable line: a line end inside a text would otherwise print a second,
// fake NAME=VALUE line. Backslashes are doubled so that an escape cannot be forged either.
std::string Escaped(std::string_view value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

// What a listing shows of a setting: a secret only as whether it is set.
std::string Shown(const SettingInfo& info, const CSettingsRecord& record)
{
    std::string value = info.Format(record);
    if (info.IsSecret() && !value.empty())
        return "***";
    return Escaped(value);
}

} // namespace

int RunList(CtlContext& context, CtlArguments arguments)
{
    if (!arguments.empty())
        return context.Fail("usage: qorctl list");
    CSettingsRecord record = context.Load();
    for (const SettingInfo& info : AllSettings())
        context.out << info.name << '=' << Shown(info, record) << '\n';
    return kExitOk;
}

int RunGet(CtlContext& context, CtlArguments arguments)
{
    if (arguments.size() != 1)
        return context.Fail("usage: qorctl get NAME");
    const SettingInfo* info = FindSetting(arguments[0]);
    if (!info)
        return context.Fail("unknown setting '" + arguments[0] + "'");
    context.out << Shown(*info, context.Load()) << '\n';
    return kExitOk;
}

int RunSet(CtlContext& context, CtlArguments arguments)
{
    if (arguments.size() != 1 && arguments.size() != 2)
        return context.Fail("usage: qorctl set NAME VALUE  (a secret: qorctl set NAME, the value on standard input)");
    const SettingInfo* info = FindSetting(arguments[0]);
    if (!info)
        return context.Fail("unknown setting '" + arguments[0] + "'");
    // Another user can read a program's command line while it runs: a secret comes on standard
    // input, and everything else on the command line.
    if (info->IsSecret() != (arguments.size() == 1)) {
        return context.Fail(info->IsSecret()
                ? std::string(info->name) + " is a secret: give it on standard input, not on the command line"
                : std::string("usage: qorctl set NAME VALUE"));
    }
    const std::string value = info->IsSecret() ? context.ReadSecret() : arguments[1];

    CSettingsRecord record = context.Load();
    bool common = info->name == "MakeSettingsCommon" || record.m_bMakeSettingsCommon != 0;
    std::string_view userSid = common ? std::string_view() : std::string_view(record.PassedTextSID);

    // What the configuration sheet would refuse is refused with its message, and nothing stored.
    int32_t number = 0;
    if (std::string refusal = info->accepts.Check(value, &number); !refusal.empty())
        return context.Fail(std::string(info->name) + ": " + refusal);

    bool written = false;
    if (info->kind == SettingInfo::Kind::Text) {
        written = context.store.WriteProfileStringNew(common, info->name, value, userSid);
    } else {
        if (!info->accepts.Limited()) {
            std::optional<int32_t> dword = ParseDword(value);
            if (!dword)
                return context.Fail(std::string(info->name) + " takes a 32-bit whole number, not '" + value + "'");
            number = *dword;
        }
        written = context.store.WriteProfileIntNew(common, info->name, number, userSid);
    }
    if (!written)
        return context.Fail(std::string("cannot write ") + std::string(info->name) + ": the "
            + (common ? "machine-wide" : "user") + " settings key refused the write");
    return kExitOk;
}

} // namespace qor::ctl
