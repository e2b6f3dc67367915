/*
 * Carries values between dialog controls and fields for one pass, in the direction
 * m_bSaveAndValidate picks. False writes fields into the controls; true reads the controls back
 * after checking them against a SettingAccepts rule. Every exchange method returns at once after
 * Fail has recorded a control, so only the first refusal is kept and the fields after it are left
 * alone. Setting sends one table entry to Check, ComboIndex, Radio, Text or Number according to
 * its control kind.
 */
#include "saver/config/DataExchange.h"

#include "saver/settings/SettingsRecord.h"

#include <vector>

namespace qor {

CDataExchange::CDataExchange(platform::DialogControls& controls, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate)
    , m_controls(controls)
{
}

void CDataExchange::Fail(int id, std::string message)
{
    m_failedControl = id;
    m_message = std::move(message);
}

// A null value means validate only: when reading back, the text is checked and nothing is stored,
// and when filling, the control is left as it is.
void CDataExchange::Number(int id, int32_t* value, const SettingAccepts& accepts)
{
    if (Failed())
        return;
    bool isSigned = accepts.kind == SettingAccepts::Kind::Signed;
    if (!m_bSaveAndValidate) {
        // Unsigned values are shown through uint32_t, so a stored -1 displays as 4294967295, while
        // a signed one shows -1.
        if (value)
            m_controls.SetText(id, std::to_string(isSigned ? int64_t(*value) : int64_t(uint32_t(*value))));
        return;
    }
    int32_t number = 0;
    // Check returns an empty string when it accepts the text and writes the parsed number; any
    // other string is the message shown to the user.
    if (std::string refusal = accepts.Check(m_controls.Text(id), &number); !refusal.empty()) {
        Fail(id, std::move(refusal));
        return;
    }
    if (value)
        *value = number;
}

SettingAccepts CDataExchange::Accepts(bool isSigned, std::optional<Range> range)
{
    if (isSigned)
        return range ? SettingAccepts::Signed(range->low, range->high) : SettingAccepts::Signed();
    return range ? SettingAccepts::Unsigned(range->low, range->high) : SettingAccepts::Unsigned();
}

void CDataExchange::Integer(int id, int32_t& value, std::optional<Range> range)
{
    Number(id, &value, Accepts(true, range));
}

void CDataExchange::Unsigned(int id, int32_t& value, std::optional<Range> range)
{
    Number(id, &value, Accepts(false, range));
}

void CDataExchange::ValidateUnsigned(int id, Range range)
{
    if (m_bSaveAndValidate)
        Number(id, nullptr, Accepts(false, range));
}

void CDataExchange::Text(int id, std::string& value, size_t maxChars)
{
    if (Failed())
        return;
    if (!m_bSaveAndValidate) {
        m_controls.SetText(id, value);
        if (maxChars)
            m_controls.SetMaxChars(id, maxChars);
        return;
    }
    std::string text = m_controls.Text(id);
    if (std::string refusal = SettingAccepts::Text(maxChars).Check(text); !refusal.empty()) {
        Fail(id, std::move(refusal));
        return;
    }
    value = std::move(text);
}

void CDataExchange::Check(int id, int32_t& value)
{
    if (Failed())
        return;
    if (m_bSaveAndValidate)
        value = m_controls.Check(id);
    else
        m_controls.SetCheck(id, value ? 1 : 0);
}

void CDataExchange::Radio(std::span<const int> ids, int32_t& value)
{
    if (Failed())
        return;
    int index = 0;
    if (m_bSaveAndValidate) {
        // Starting at -1 gives -1 when no button is checked, and if several are checked the last
        // one wins. With ids {10, 11, 12} and 11 checked, value becomes 1.
        value = -1;
        for (int id : ids) {
            if (m_controls.Check(id))
                value = index;
            ++index;
        }
        return;
    }
    // Only the button whose position equals value is checked; -1 or an index past the end leaves
    // every button unchecked.
    for (int id : ids)
        m_controls.SetCheck(id, index++ == value ? 1 : 0);
}

void CDataExchange::ComboIndex(int id, int32_t& value)
{
    if (Failed())
        return;
    if (m_bSaveAndValidate)
        value = m_controls.Selection(id);
    else
        m_controls.SetSelection(id, value);
}

void CDataExchange::Setting(const SettingInfo& info, CSettingsRecord& values)
{
    const SettingControl& control = info.control;
    switch (control.kind) {
    case SettingControl::Kind::None:
        return;
    case SettingControl::Kind::Check:
        Check(control.id, values.*info.dword);
        return;
    case SettingControl::Kind::Combo:
        ComboIndex(control.id, values.*info.dword);
        return;
    case SettingControl::Kind::Radio: {
        // Radio entries name their first button and a count, and the buttons take consecutive ids:
        // id 1200 with count 3 gives 1200, 1201, 1202.
        std::vector<int> ids;
        for (int i = 0; i < control.count; ++i)
            ids.push_back(control.id + i);
        Radio(ids, values.*info.dword);
        return;
    }
    case SettingControl::Kind::Validated:
        // This is checked only when reading back; nothing is stored and the control is never
        // filled.
        if (m_bSaveAndValidate)
            Number(control.id, nullptr, info.accepts);
        return;
    case SettingControl::Kind::Edit:
    case SettingControl::Kind::Secret:
        break;
    }
    // Edit and Secret controls fall through to here, and the setting's own kind chooses between
    // the text field and the numeric one.
    if (info.kind == SettingInfo::Kind::Text)
        Text(control.id, values.*info.text, info.accepts.maxChars);
    else
        Number(control.id, &(values.*info.dword), info.accepts);
}

int32_t ReadSignedNumber(const std::string& text)
{
    std::optional<int64_t> value = SettingAccepts::ParseNumber(text, true);
    // Text that does not parse as a signed number reads as 0.
    return value ? int32_t(*value) : 0;
}

} // namespace qor
