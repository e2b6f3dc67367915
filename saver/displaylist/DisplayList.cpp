#include "saver/displaylist/DisplayList.h"

#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace qor {

namespace {

constexpr std::string_view kCurrentIndex = "CurrentIndex";
constexpr std::string_view kChecked = "1";
constexpr size_t kNotFound = std::numeric_limits<size_t>::max();

// Everything after the header field.
std::string_view BodyOf(std::string_view clipList)
{
    size_t bar = clipList.find('|');
    return bar == std::string_view::npos ? std::string_view() : clipList.substr(bar + 1);
}

// Reads "|"-ended fields from the body rotated to start at a position, without copying the body:
// the rotated text is the tail from the position followed by the head before it.
class RotatedFieldReader {
public:
    RotatedFieldReader(std::string_view body, size_t position)
        : m_tail(body.substr(position))
        , m_head(body.substr(0, position))
    {
    }

    // The next field; a missing field reads as empty.
    void Next(std::string* field)
    {
        if (field)
            field->clear();
        if (!m_tail.empty() && Take(m_tail, field))
            return;
        Take(m_head, field); // the field runs on across the seam, or the tail is used up
    }

    void Skip(int count)
    {
        for (int i = 0; i < count; ++i)
            Next(nullptr);
    }

private:
    // Appends the segment's text up to its first "|"; true when a "|" ended it.
    static bool Take(std::string_view& segment, std::string* field)
    {
        size_t bar = segment.find('|');
        std::string_view text = bar == std::string_view::npos ? segment : segment.substr(0, bar);
        if (field)
            field->append(text);
        segment.remove_prefix(bar == std::string_view::npos ? segment.size() : bar + 1);
        return bar != std::string_view::npos;
    }

    std::string_view m_tail;
    std::string_view m_head;
};

std::string ReadField(std::string_view body, size_t position, EntryField field)
{
    RotatedFieldReader reader(body, position);
    reader.Skip(static_cast<int>(field));
    std::string text;
    reader.Next(&text);
    return text;
}

// The number of a key written the way MakeEntryKey writes it ("<<0>>", "<<17>>"), or -1.
int64_t CanonicalKeyNumber(std::string_view key)
{
    if (key.size() < 5 || !key.starts_with("<<") || !key.ends_with(">>"))
        return -1;
    std::string_view digits = key.substr(2, key.size() - 4);
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    int64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number <= std::numeric_limits<int32_t>::max() ? number : -1;
}

// Where each key first occurs in the body, found in one pass, so that a walk over a long list
// costs one scan instead of one search per step. The first occurrence of a key's text, wherever
// it stands (even inside a name), is what a plain search would find: the index answers the same.
class KeyIndex {
public:
    explicit KeyIndex(std::string_view body)
        : m_body(body)
    {
        m_barCount = static_cast<size_t>(std::count(body.begin(), body.end(), '|'));
        m_dense.assign(std::min(m_barCount + 1, body.size()), kNotFound);
        for (size_t at = body.find("<<"); at != std::string_view::npos; at = body.find("<<", at + 1)) {
            size_t end = at + 2;
            while (end < body.size() && end - at - 2 <= 10 && body[end] >= '0' && body[end] <= '9')
                ++end;
            if (end + 1 >= body.size() || body[end] != '>' || body[end + 1] != '>')
                continue;
            int64_t number = CanonicalKeyNumber(body.substr(at, end + 2 - at));
            if (number < 0)
                continue;
            m_tokens.push_back({ static_cast<int32_t>(number), at });
            if (static_cast<size_t>(number) < m_dense.size() && m_dense[static_cast<size_t>(number)] == kNotFound)
                m_dense[static_cast<size_t>(number)] = at;
        }
    }

    size_t BarCount() const { return m_barCount; }

    // Where the entry that `key` names starts: its first occurrence, or 0 (the first entry).
    size_t Find(std::string_view key) const
    {
        int64_t number = CanonicalKeyNumber(key);
        if (number >= 0 && static_cast<size_t>(number) < m_dense.size()) {
            size_t at = m_dense[static_cast<size_t>(number)];
            return at == kNotFound ? 0 : at;
        }
        size_t at = m_body.find(key);
        return at == std::string_view::npos ? 0 : at;
    }

    size_t FindNumber(int32_t number) const
    {
        if (number >= 0 && static_cast<size_t>(number) < m_dense.size()) {
            size_t at = m_dense[static_cast<size_t>(number)];
            return at == kNotFound ? 0 : at;
        }
        return Find(MakeEntryKey(number));
    }

    bool Contains(int32_t number) const
    {
        if (number >= 0 && static_cast<size_t>(number) < m_dense.size())
            return m_dense[static_cast<size_t>(number)] != kNotFound;
        return m_body.find(MakeEntryKey(number)) != std::string_view::npos;
    }

    // Every key number that occurs in the body, ascending, each once.
    std::vector<int32_t> Numbers() const
    {
        std::vector<int32_t> numbers;
        numbers.reserve(m_tokens.size());
        for (const Token& token : m_tokens)
            numbers.push_back(token.number);
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        return numbers;
    }

private:
    struct Token {
        int32_t number;
        size_t position;
    };

    std::string_view m_body;
    size_t m_barCount = 0;
    std::vector<size_t> m_dense; // by key number: first position, for numbers a list can reach
    std::vector<Token> m_tokens;
};

bool IsCheckedAt(std::string_view body, size_t position)
{
    return ReadField(body, position, EntryField::Checked) == kChecked;
}

} // namespace

std::string MakeEntryKey(int32_t number)
{
    return "<<" + std::to_string(number) + ">>";
}

int32_t EntryKeyNumber(std::string_view key)
{
    if (key.size() <= 4)
        return 0;
    std::string_view text = key.substr(2, key.size() - 4);
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int64_t number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = number * 10 + (text[at] - '0');
        if (number > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            break;
    }
    number = negative ? -number : number;
    return static_cast<int32_t>(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max()));
}

std::string TitleFromPath(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos)
        path = path.substr(0, dot);
    size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos)
        path = path.substr(slash + 1);
    return std::string(path);
}

std::string GetEntryField(std::string_view clipList, std::string_view key, EntryField field)
{
    std::string_view body = BodyOf(clipList);
    if (body.empty())
        return {};
    size_t at = body.find(key);
    return ReadField(body, at == std::string_view::npos ? 0 : at, field);
}

std::string FirstEntryKey(std::string_view clipList)
{
    std::string_view body = BodyOf(clipList);
    return std::string(body.substr(0, body.find('|')));
}

int32_t LastEntryNumber(std::string_view clipList)
{
    std::string_view text = clipList;
    if (text.ends_with('|'))
        text.remove_suffix(1);
    std::string_view key;
    for (int field = 0; field < 4; ++field) {
        size_t bar = text.rfind('|');
        if (bar == std::string_view::npos)
            return -1;
        key = text.substr(bar + 1);
        text = text.substr(0, bar);
    }
    return EntryKeyNumber(key);
}

std::string NextCheckedEntryKey(std::string_view clipList, std::string_view start)
{
    std::string_view body = BodyOf(clipList);
    if (body.empty())
        return {};
    KeyIndex index(body);
    // A start key that is not in the list never comes round again: one round is enough.
    size_t entries = std::max<size_t>(1, index.BarCount() / 4);
    std::string key(start);
    std::string next;
    for (size_t visit = 0; visit < entries; ++visit) {
        RotatedFieldReader reader(body, index.Find(key));
        reader.Skip(4);
        reader.Next(&next);
        if (next.empty())
            return {};
        key.swap(next);
        if (IsCheckedAt(body, index.Find(key)) || key == start)
            return key;
    }
    return std::string(start);
}

bool StoreCurrentIndex(const CSettingsRecord& record, CRegistryStore& store)
{
    return store.WriteProfileStringNew(record.m_bMakeSettingsCommon != 0, kCurrentIndex, record.m_strCurrentIndex,
        record.PassedTextSID);
}

bool AdvanceCurrentEntry(CSettingsRecord& record, CRegistryStore& store)
{
    std::string next = NextCheckedEntryKey(record.m_strClipList, record.m_strCurrentIndex);
    record.m_strCurrentIndex = next.empty() ? FirstEntryKey(record.m_strClipList) : std::move(next);
    StoreCurrentIndex(record, store);
    return true;
}

bool StepBackCurrentEntry(CSettingsRecord& record, CRegistryStore& store)
{
    const std::string& clipList = record.m_strClipList;
    int32_t last = LastEntryNumber(clipList);
    if (last <= 0)
        return false; // no entry, or a single one
    int32_t current = EntryKeyNumber(record.m_strCurrentIndex);
    // A key outside the list stands for the first entry, as everywhere else; counting down from
    // it would never come round to it again.
    if (current < 0 || current > last)
        current = 0;

    std::string_view body = BodyOf(clipList);
    KeyIndex index(body);
    auto moveTo = [&](int32_t number) {
        record.m_strCurrentIndex = MakeEntryKey(number);
        StoreCurrentIndex(record, store);
        return true;
    };

    // The candidates run current-1 down to 0, then last down to current. A number whose key is
    // not in the list reads the first entry's flag: when that entry is unchecked only numbers
    // present in the list can match, so the walk visits those alone and stays short however
    // large the last key number is.
    if (IsCheckedAt(body, 0)) {
        for (int64_t step = 1; step <= int64_t(last) + 1; ++step) {
            int32_t number = static_cast<int32_t>(((current - step) % (int64_t(last) + 1) + int64_t(last) + 1)
                % (int64_t(last) + 1));
            if (!index.Contains(number) || IsCheckedAt(body, index.FindNumber(number)))
                return moveTo(number);
        }
        return false;
    }
    std::vector<int32_t> numbers = index.Numbers();
    auto below = std::lower_bound(numbers.begin(), numbers.end(), current);
    auto upTo = std::upper_bound(numbers.begin(), numbers.end(), last);
    for (auto it = std::make_reverse_iterator(below); it != numbers.rend(); ++it) {
        if (IsCheckedAt(body, index.FindNumber(*it)))
            return moveTo(*it);
    }
    for (auto it = std::make_reverse_iterator(upTo); it != std::make_reverse_iterator(below); ++it) {
        if (IsCheckedAt(body, index.FindNumber(*it)))
            return moveTo(*it);
    }
    return false;
}

} // namespace qor
