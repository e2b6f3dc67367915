#include "saver/displaylist/DisplayList.h"

#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace qor {

namespace {

constexpr std::string_view kCurrentIndex = "CurrentIndex";
constexpr std::string_view kChecked = "1";

// Everything after the header field.
std::string_view BodyOf(std::string_view clipList)
{
    size_t bar = clipList.find('|');
    return bar == std::string_view::npos ? std::string_view() : clipList.substr(bar + 1);
}

// The five fields of the entry that the rotation at `position` starts with, as views into the
// body; the one field that may run across the end of the body into its head is put together in
// a buffer of the reader. Reads no further than it must.
class EntryReader {
public:
    explicit EntryReader(std::string_view body)
        : m_body(body)
    {
    }

    // Reads fields 0..last; field(i) is valid until the next Read.
    void Read(size_t position, EntryField last)
    {
        std::string_view tail = m_body.substr(position);
        std::string_view head = m_body.substr(0, position);
        for (int i = 0; i <= static_cast<int>(last); ++i) {
            if (!tail.empty()) {
                size_t bar = tail.find('|');
                if (bar != std::string_view::npos) {
                    m_fields[i] = tail.substr(0, bar);
                    tail.remove_prefix(bar + 1);
                    continue;
                }
                // Runs on across the seam into the head.
                size_t headBar = head.find('|');
                m_spill.assign(tail);
                m_spill.append(head.substr(0, headBar));
                m_fields[i] = m_spill;
                tail = {};
                head.remove_prefix(headBar == std::string_view::npos ? head.size() : headBar + 1);
                continue;
            }
            size_t bar = head.find('|');
            m_fields[i] = head.substr(0, bar);
            head.remove_prefix(bar == std::string_view::npos ? head.size() : bar + 1);
        }
    }

    std::string_view Field(EntryField field) const { return m_fields[static_cast<int>(field)]; }

private:
    std::string_view m_body;
    std::string_view m_fields[5];
    std::string m_spill;
};

std::string ReadField(std::string_view body, size_t position, EntryField field)
{
    EntryReader reader(body);
    reader.Read(position, field);
    return std::string(reader.Field(field));
}

// The number of a key written the way MakeEntryKey writes it ("<<0>>", "<<17>>"), or -1.
int64_t CanonicalKeyNumber(std::string_view key)
{
    size_t size = key.size();
    if (size < 5 || size > 14 || key[0] != '<' || key[1] != '<' || key[size - 2] != '>' || key[size - 1] != '>')
        return -1;
    if (key[2] == '0' && size > 5)
        return -1;
    int64_t number = 0;
    for (size_t at = 2; at < size - 2; ++at) {
        unsigned digit = static_cast<unsigned char>(key[at]) - unsigned('0');
        if (digit > 9)
            return -1;
        number = number * 10 + digit;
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
        m_barCount = CountBars(body);
        // Numbers up to one per entry are looked up directly, larger ones in a sorted table.
        m_dense.assign(m_barCount / 4 + 1, kAbsent);
        const char* data = body.data();
        const char* end = data + body.size();
        for (const char* at = data; end - at >= 5;) {
            at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at - 4)));
            if (!at)
                break;
            if (at[1] != '<') {
                at += 1;
                continue;
            }
            // Digits as MakeEntryKey writes them: no leading zero, at most ten, within int32_t.
            const char* stop = at + 2;
            int64_t number = 0;
            while (stop < end && stop - at <= 12 && static_cast<unsigned char>(*stop) - unsigned('0') <= 9)
                number = number * 10 + (*stop++ - '0');
            if (end - stop < 2 || stop[0] != '>' || stop[1] != '>') {
                at += 1;
                continue;
            }
            bool canonical = stop > at + 2 && stop - at <= 12 && !(at[2] == '0' && stop > at + 3)
                && number <= std::numeric_limits<int32_t>::max();
            if (canonical)
                Record(number, size_t(at - data));
            at = stop + 2; // no other key can start inside this one
        }
        std::stable_sort(m_sparse.begin(), m_sparse.end(),
            [](const Token& a, const Token& b) { return a.number < b.number; });
        m_sparse.erase(std::unique(m_sparse.begin(), m_sparse.end(),
                           [](const Token& a, const Token& b) { return a.number == b.number; }),
            m_sparse.end());
    }

    size_t BarCount() const { return m_barCount; }

    // Eight bytes at a time: a byte-wise count would cost more than the rest of the walk.
    static size_t CountBars(std::string_view text)
    {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        constexpr uint64_t kBars = kOnes * static_cast<unsigned char>('|');
        size_t count = 0;
        size_t at = 0;
        for (; at + 8 <= text.size(); at += 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            uint64_t diff = word ^ kBars;
            uint64_t equal = ~(((diff & kLow7) + kLow7) | diff | kLow7); // high bit of each "|" byte
            count += size_t(((equal >> 7) * kOnes) >> 56);
        }
        for (; at < text.size(); ++at)
            count += text[at] == '|';
        return count;
    }

    // Where the entry that `key` names starts: its first occurrence, or 0 (the first entry).
    size_t Find(std::string_view key) const
    {
        int64_t number = CanonicalKeyNumber(key);
        if (number >= 0)
            return Position(static_cast<int32_t>(number)).value_or(0);
        size_t at = m_body.find(key);
        return at == std::string_view::npos ? 0 : at;
    }

    size_t FindNumber(int32_t number) const
    {
        return number >= 0 ? Position(number).value_or(0) : Find(MakeEntryKey(number));
    }

    bool Contains(int32_t number) const
    {
        return number >= 0 ? Position(number).has_value() : m_body.find(MakeEntryKey(number)) != std::string_view::npos;
    }

    // Every key number that occurs in the body, ascending, each once.
    std::vector<int32_t> Numbers() const
    {
        std::vector<int32_t> numbers;
        for (size_t number = 0; number < m_dense.size(); ++number) {
            if (m_dense[number] != kAbsent)
                numbers.push_back(static_cast<int32_t>(number));
        }
        for (const Token& token : m_sparse)
            numbers.push_back(token.number);
        return numbers;
    }

private:
    static constexpr size_t kAbsent = std::numeric_limits<size_t>::max();

    struct Token {
        int32_t number;
        size_t position;
    };

    void Record(int64_t number, size_t position)
    {
        if (static_cast<size_t>(number) < m_dense.size()) {
            size_t& first = m_dense[static_cast<size_t>(number)];
            if (first == kAbsent)
                first = position;
        } else {
            m_sparse.push_back({ static_cast<int32_t>(number), position }); // stable sort keeps the first
        }
    }

    std::optional<size_t> Position(int32_t number) const
    {
        if (static_cast<size_t>(number) < m_dense.size()) {
            size_t at = m_dense[static_cast<size_t>(number)];
            return at == kAbsent ? std::nullopt : std::optional<size_t>(at);
        }
        auto found = std::lower_bound(m_sparse.begin(), m_sparse.end(), number,
            [](const Token& token, int32_t value) { return token.number < value; });
        if (found == m_sparse.end() || found->number != number)
            return std::nullopt;
        return found->position;
    }

    std::string_view m_body;
    size_t m_barCount = 0;
    std::vector<size_t> m_dense; // first position by key number, for the numbers a list reaches
    std::vector<Token> m_sparse; // the larger numbers, sorted
};

bool IsCheckedAt(std::string_view body, size_t position)
{
    EntryReader reader(body);
    reader.Read(position, EntryField::Checked);
    return reader.Field(EntryField::Checked) == kChecked;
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
    EntryReader reader(body);
    // A start key that is not in the list never comes round again: one round is enough.
    size_t entries = std::max<size_t>(1, index.BarCount() / 4);
    std::string key;
    reader.Read(index.Find(start), EntryField::NextKey);
    for (size_t visit = 0; visit < entries; ++visit) {
        if (reader.Field(EntryField::NextKey).empty())
            return {};
        key.assign(reader.Field(EntryField::NextKey));
        // One read gives this entry's flag and, for the next visit, its next key.
        reader.Read(index.Find(key), EntryField::NextKey);
        if (reader.Field(EntryField::Checked) == kChecked || key == start)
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
