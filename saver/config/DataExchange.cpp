#include "saver/config/DataExchange.h"

#include <cctype>
#include <limits>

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

std::optional<int64_t> CDataExchange::ParseNumber(const std::string& text, bool allowNegative)
{
    size_t i = 0;
    auto blank = [&](size_t at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); };
    while (blank(i))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        if (negative && !allowNegative)
            return std::nullopt;
        ++i;
    }
    size_t digits = i;
    int64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(std::numeric_limits<uint32_t>::max()))
            return std::nullopt;
        ++i;
    }
    if (i == digits)
        return std::nullopt;
    while (blank(i))
        ++i;
    if (i != text.size())
        return std::nullopt;
    if (negative)
        value = -value;
    if (allowNegative && (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return value;
}

void CDataExchange::Number(int id, int32_t* value, std::optional<Range> range, bool isSigned)
{
    if (Failed())
        return;
    if (!m_bSaveAndValidate) {
        if (value)
            m_controls.SetText(id, std::to_string(isSigned ? int64_t(*value) : int64_t(uint32_t(*value))));
        return;
    }
    std::optional<int64_t> parsed = ParseNumber(m_controls.Text(id), isSigned);
    if (!parsed) {
        Fail(id, isSigned ? "Enter an integer." : "Enter a positive integer.");
        return;
    }
    if (range && (*parsed < range->low || *parsed > range->high)) {
        Fail(id, "Enter an integer between " + std::to_string(range->low) + " and " + std::to_string(range->high) + ".");
        return;
    }
    if (value)
        *value = int32_t(*parsed);
}

void CDataExchange::Integer(int id, int32_t& value, std::optional<Range> range)
{
    Number(id, &value, range, true);
}

void CDataExchange::Unsigned(int id, int32_t& value, std::optional<Range> range)
{
    Number(id, &value, range, false);
}

void CDataExchange::ValidateUnsigned(int id, Range range)
{
    if (m_bSaveAndValidate)
        Number(id, nullptr, range, false);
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
    if (maxChars && text.size() > maxChars) {
        Fail(id, "Enter no more than " + std::to_string(maxChars) + " characters.");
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

void CDataExchange::Radio(std::initializer_list<int> ids, int32_t& value)
{
    if (Failed())
        return;
    int index = 0;
    if (m_bSaveAndValidate) {
        value = -1;
        for (int id : ids) {
            if (m_controls.Check(id))
                value = index;
            ++index;
        }
        return;
    }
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

int32_t ReadSignedNumber(const std::string& text)
{
    std::optional<int64_t> value = CDataExchange::ParseNumber(text, true);
    return value ? int32_t(*value) : 0;
}

} // namespace qor
