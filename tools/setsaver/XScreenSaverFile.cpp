/*
 * Reads an xscreensaver settings file as a list of records, each holding its raw physical lines
 * and, unless it is a comment or blank, its lowercased name. Value joins a record's continuation
 * lines into one value. Programs splits the programs value into entries. SelectProgram finds or
 * appends the entry for a program, rewrites the programs record only when something changed, and
 * sets mode and selected. Text concatenates the raw lines, so untouched records come back as read,
 * apart from a final line break that the constructor may add.
 */
#include "tools/setsaver/XScreenSaverFile.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>

namespace qor::setsaver {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}


// A line continues on the next when it ends with an odd number of backslashes.
bool Continues(std::string_view line)
{
    // Backslashes are counted from the end: a line ending in two backslashes does not continue,
    // and one ending in three does.
    size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// The value of a record: everything after the first colon, continuation backslashes removed.
std::string RecordValue(std::string_view lines)
{
    // A record with no colon has an empty value.
    size_t colon = lines.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string value;
    std::string_view rest = lines.substr(colon + 1);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A carriage return before the line feed is dropped, then a single continuation backslash
        // is removed, so the physical lines join with no separator. For example, "programs: a \"
        // followed by "b" gives " a b".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (Continues(line))
            line.remove_suffix(1);
        value += line;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return value;
}

bool IsPlainPathCharacter(char c)
{
    // Characters that CommandFor leaves unquoted; any other character makes it quote the whole
    // path.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
}

} // namespace

std::string ProgramEntry::ProgramName() const
{
    // For example, GL: "Qor" '/opt/my dir/Qorvane' -root loses "GL:", then the display name, then
    // the shell quotes, and yields the command word /opt/my dir/Qorvane, whose last component
    // Qorvane is returned.
    std::string_view rest = Trim(text);
    // A visual name ("GL:", "default-n:") comes first when present.
    size_t firstBlank = rest.find_first_of(" \t");
    std::string_view firstWord = rest.substr(0, firstBlank);
    if (!firstWord.empty() && firstWord.back() == ':' && firstWord.find('"') == std::string_view::npos)
        rest = Trim(rest.substr(firstWord.size()));
    // Then an optional quoted display name.
    if (!rest.empty() && rest.front() == '"') {
        size_t close = rest.find('"', 1);
        // An unclosed display name leaves nothing, so the program name comes out empty.
        rest = close == std::string_view::npos ? std::string_view() : Trim(rest.substr(close + 1));
    }
    // The command's first word, with the shell's quotes removed.
    std::string word;
    char quote = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        // Inside single quotes every character is literal, and inside double quotes a backslash
        // escapes the next character. Outside quotes, a backslash escapes the next character and a
        // blank ends the word.
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < rest.size())
                word += rest[++i];
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\' && i + 1 < rest.size()) {
            word += rest[++i];
        } else if (IsBlank(c)) {
            break;
        } else {
            word += c;
        }
    }
    // Only the last path component is returned, so SelectProgram matches an entry by file name
    // whatever its folder.
    size_t slash = word.rfind('/');
    return slash == std::string::npos ? word : word.substr(slash + 1);
}

XScreenSaverFile::XScreenSaverFile(std::string_view text)
{
    while (!text.empty()) {
        Record record;
        // Gather one logical line: physical lines joined by trailing backslashes.
        bool continues = false;
        while (!text.empty()) {
            size_t end = text.find('\n');
            // Each physical line is taken together with its line break, so record.lines keeps the
            // original bytes.
            std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
            text.remove_prefix(line.size());
            record.lines += line;
            std::string_view bare = line;
            while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
                bare.remove_suffix(1);
            continues = Continues(bare);
            if (!continues)
                break;
        }
        // Only the file's last line can lack a break. One is added so that a record appended later
        // starts on its own line.
        if (!record.lines.empty() && record.lines.back() != '\n')
            record.lines += '\n';
        // A last line that still continues would swallow the first line written after it: an
        // empty line ends it without changing its value.
        if (continues)
            record.lines += '\n';
        std::string_view head = Trim(record.lines);
        size_t colon = head.find(':');
        bool comment = head.empty() || head.front() == '#' || head.front() == '!';
        if (!comment && colon != std::string_view::npos)
            record.name = platform::AsciiLower(Trim(head.substr(0, colon)));
        m_records.push_back(std::move(record));
    }
}

// Returns the first record with that name; later records with the same name are never read or
// changed.
XScreenSaverFile::Record* XScreenSaverFile::Find(std::string_view name)
{
    for (Record& record : m_records) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

const XScreenSaverFile::Record* XScreenSaverFile::Find(std::string_view name) const
{
    return const_cast<XScreenSaverFile*>(this)->Find(name);
}

std::string XScreenSaverFile::Value(std::string_view name) const
{
    const Record* record = Find(platform::AsciiLower(name));
    return record ? std::string(Trim(RecordValue(record->lines))) : std::string();
}

std::vector<ProgramEntry> XScreenSaverFile::Programs() const
{
    std::vector<ProgramEntry> entries;
    std::string value = Value("programs");
    std::string_view rest = value;
    while (!rest.empty()) {
        // Entries are separated by the two characters backslash and n inside the value, not by
        // real line breaks, which RecordValue has already joined away.
        size_t end = rest.find("\\n");
        std::string_view item = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        if (item.empty())
            continue;
        ProgramEntry entry;
        // A leading '-' marks a disabled entry; the dash and the blanks after it are left out of
        // text.
        if (item.front() == '-') {
            entry.enabled = false;
            item = Trim(item.substr(1));
        }
        entry.text = std::string(item);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string XScreenSaverFile::FormatPrograms(const std::vector<ProgramEntry>& entries)
{
    // The header and every entry but the last end with a continuation backslash, and the last ends
    // with a real line break. Each entry also ends with the two-character \n separator that
    // Programs splits on.
    std::string lines = "programs:\t\t\t\t\t\t\t\t      \\\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        lines += entries[i].enabled ? "\t\t" : "-\t\t";
        lines += entries[i].text;
        lines += i + 1 < entries.size() ? " \\n\\\n" : " \\n\n";
    }
    return lines;
}

void XScreenSaverFile::SetValue(std::string_view name, std::string_view value)
{
    // The line is replaced only when the trimmed value differs, so a matching record keeps its own
    // spacing and the whole file can compare unchanged. A missing record is appended at the end.
    std::string line = std::string(name) + ":\t\t" + std::string(value) + "\n";
    if (Record* record = Find(platform::AsciiLower(name))) {
        if (Trim(RecordValue(record->lines)) != value)
            record->lines = line;
        return;
    }
    m_records.push_back(Record { platform::AsciiLower(name), line });
}

size_t XScreenSaverFile::SelectProgram(std::string_view programPath)
{
    std::vector<ProgramEntry> entries = Programs();
    // When there is no slash, rfind returns npos and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    std::string_view name = programPath.substr(programPath.rfind('/') + 1);
    std::string command = CommandFor(programPath);

    // The first entry whose command runs a file of the same name is taken, whatever its folder or
    // arguments.
    auto ours = std::find_if(entries.begin(), entries.end(),
        [&](const ProgramEntry& entry) { return entry.ProgramName() == name; });
    bool changed = false;
    if (ours == entries.end()) {
        entries.push_back(ProgramEntry { command, true });
        ours = entries.end() - 1;
        changed = true;
    } else if (!ours->enabled) {
        ours->enabled = true;
        changed = true;
    }
    // An entry found with a different folder or different arguments has its text replaced by the
    // command; an appended entry already matches.
    if (ours->text != command) {
        ours->text = command;
        changed = true;
    }
    // The position counts disabled entries too, and that number is written as selected.
    size_t index = size_t(ours - entries.begin());

    // When nothing changed, the programs record keeps its original text. A file with no programs
    // record gets one appended at the end.
    if (changed) {
        if (Record* programs = Find("programs"))
            programs->lines = FormatPrograms(entries);
        else
            m_records.push_back(Record { "programs", FormatPrograms(entries) });
    }
    // mode and selected are set on every call, and SetValue leaves each one alone when it already
    // holds the value.
    SetValue("mode", "one");
    SetValue("selected", std::to_string(index));
    return index;
}

std::string XScreenSaverFile::Text() const
{
    std::string text;
    for (const Record& record : m_records)
        text += record.lines;
    return text;
}

std::string XScreenSaverFile::CommandFor(std::string_view programPath)
{
    std::string command;
    // An empty path fails this test and is quoted, giving '' -root.
    if (std::all_of(programPath.begin(), programPath.end(), IsPlainPathCharacter) && !programPath.empty()) {
        command = programPath;
    } else {
        // xscreensaver runs the line through the shell: the path is one quoted word.
        command = "'";
        for (char c : programPath)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    return command + " -root";
}

} // namespace qor::setsaver
