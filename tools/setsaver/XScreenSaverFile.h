#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor::setsaver {

// One line of xscreensaver's programs list: "[-] [visual:] ["name"] command args".
struct ProgramEntry {
    std::string text; // as it stands in the file, without the leading "-"
    bool enabled = true;

    // The file name of the program the entry runs (its command's first word, unquoted, without folder).
    std::string ProgramName() const;
};

// The user's xscreensaver settings file (~/.xscreensaver), edited line by line so that every
// setting this tool does not own stays exactly as it was.
class XScreenSaverFile {
public:
    explicit XScreenSaverFile(std::string_view text);

    // The entries of the programs list, in order; empty when the file has none.
    std::vector<ProgramEntry> Programs() const;
    // A setting's value with blanks trimmed; empty when missing.
    std::string Value(std::string_view name) const;

    // Makes the program the only one shown: mode "one" and the program selected, entered into
    // the programs list (enabled) when it is not there. Returns its index in the list. Selecting
    // the program a second time changes nothing.
    size_t SelectProgram(std::string_view programPath);

    std::string Text() const;

    // The programs-list command that runs a program as an xscreensaver display mode.
    static std::string CommandFor(std::string_view programPath);

private:
    struct Record {
        std::string name;  // lower-case setting name; empty for comments and blank lines
        std::string lines; // the record's text, continuation lines and final newline included
    };

    Record* Find(std::string_view name);
    const Record* Find(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);
    static std::string FormatPrograms(const std::vector<ProgramEntry>& entries);

    std::vector<Record> m_records;
};

} // namespace qor::setsaver
