#pragma once

#include "common/dialog/DialogControls.h"
#include "saver/settings/SettingAccepts.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

namespace qor {

struct CSettingsRecord;
struct SettingInfo;

// Moves values between a dialog's controls and its fields, in either direction, and validates
// what the user typed with the standard messages. The first failure stops the exchange: fields
// before it have their new values, the failing one and those after it keep theirs.
class CDataExchange {
public:
    struct Range {
        int32_t low;
        int32_t high;
    };

    CDataExchange(platform::DialogControls& controls, bool saveAndValidate);

    const bool m_bSaveAndValidate;

    bool Failed() const { return m_failedControl != 0; }
    int FailedControl() const { return m_failedControl; }
    const std::string& FailMessage() const { return m_message; }

    // "Enter an integer." when the text is not a signed number.
    void Integer(int id, int32_t& value, std::optional<Range> range = std::nullopt);
    // "Enter a positive integer." when the text is not an unsigned number.
    void Unsigned(int id, int32_t& value, std::optional<Range> range = std::nullopt);
    // Validates an unsigned number without storing it anywhere.
    void ValidateUnsigned(int id, Range range);
    // "Enter no more than %1 characters." beyond maxChars (0: no limit).
    void Text(int id, std::string& value, size_t maxChars = 0);
    void Check(int id, int32_t& value);
    // The index of the checked radio in `ids`, -1 when none is.
    void Radio(std::span<const int> ids, int32_t& value);
    void Radio(std::initializer_list<int> ids, int32_t& value) { Radio(std::span(ids.begin(), ids.size()), value); }
    void ComboIndex(int id, int32_t& value);
    // A setting of `values` through the control Settings.def gives it, as that table says.
    void Setting(const SettingInfo& info, CSettingsRecord& values);

private:
    static SettingAccepts Accepts(bool isSigned, std::optional<Range> range);
    void Number(int id, int32_t* value, const SettingAccepts& accepts);
    void Fail(int id, std::string message);

    platform::DialogControls& m_controls;
    int m_failedControl = 0;
    std::string m_message;
};

// GetDlgItemInt's reading: a signed number, 0 when the text is none.
int32_t ReadSignedNumber(const std::string& text);

} // namespace qor
