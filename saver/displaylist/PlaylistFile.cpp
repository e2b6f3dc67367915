/*
 * Saves the record's list text to a file and loads a file's list into a CClipList, gathering what
 * the user is told in a PlaylistOutcome. Loading reads at most kMaxListTextBytes, keeps the text
 * up to its first NUL, requires the "QORSSL" prefix, checks that rows and file together fit in
 * that limit, and only then empties the rows when replacing and appends.
 */
#include "saver/displaylist/PlaylistFile.h"

#include "saver/displaylist/ClipList.h"
#include "saver/settings/SettingsRecord.h"

#include "platform/OutsideFile.h"
#include "platform/Utf8Path.h"

#include <fstream>
#include <optional>

namespace qor {

namespace {

constexpr std::string_view kListMagic = "QORSSL";

UserMessage Error(std::string text)
{
    return { "Error", UserMessage::Icon::Error, std::move(text) };
}

UserMessage Success(std::string text)
{
    return { "Success!", UserMessage::Icon::Information, std::move(text) };
}

} // namespace

bool SavePlaylistFile(const std::string& path, const CSettingsRecord& record, std::vector<UserMessage>& messages)
{
    // Truncation drops any old content; binary mode writes the bytes unchanged.
    std::ofstream file(platform::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file) {
        messages.push_back({ "", UserMessage::Icon::None, "Unable to create the file!" });
        return false;
    }
    file.write(record.m_strClipList.data(), static_cast<std::streamsize>(record.m_strClipList.size()));
    file.close();
    // Closing first lets a failed flush count as a failed save.
    return !file.fail();
}

namespace {

UserMessage TooLong(const std::string& path)
{
    return Error("The file " + path + " would make the display list longer than "
        + std::to_string(kMaxListTextBytes) + " bytes.");
}

// The list text of a playlist file, or nothing when it cannot be read or is not a list.
std::optional<std::string> ReadPlaylistText(const std::string& path, std::vector<UserMessage>& messages)
{
    platform::OutsideFileRead file = platform::ReadOutsideFile(path, kMaxListTextBytes);
    if (file.error == platform::OutsideFileError::TooLarge)
        messages.push_back(TooLong(path));
    if (!file.ok())
        return std::nullopt;
    std::string text = std::move(file.text);
    // Anything from the first NUL byte on is dropped.
    if (size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    // Only the prefix is checked here; the version in the header is left to AppendFromText.
    if (!text.starts_with(kListMagic)) {
        messages.push_back(Error("The file " + path + " is not a valid file list."));
        return std::nullopt;
    }
    return text;
}

// The rows and the file together must stay a list that a remote list could carry.
bool FitsInList(const std::string& path, const CClipList& list, std::string_view text, bool replace,
    std::vector<UserMessage>& messages)
{
    // Replacing drops the current rows, so only the file counts; otherwise 1000 bytes of rows plus
    // a 500-byte file compare 1500 with the limit.
    size_t kept = replace ? 0 : list.TextOfRows().size();
    if (kept + text.size() <= kMaxListTextBytes)
        return true;
    messages.push_back(TooLong(path));
    return false;
}

} // namespace

PlaylistOutcome SavePlaylist(const std::string& path, const CSettingsRecord& record)
{
    PlaylistOutcome outcome;
    outcome.ok = SavePlaylistFile(path, record, outcome.messages);
    outcome.messages.push_back(outcome.ok ? Success("The list has been saved to " + path)
                                          : Error("An error occured saving " + path));
    return outcome;
}

PlaylistOutcome LoadPlaylist(const std::string& path, CClipList& list, bool replace)
{
    PlaylistOutcome outcome;
    // The file is read before Replace empties the list, so that a file that is no list leaves the
    // rows as they were.
    std::optional<std::string> text = ReadPlaylistText(path, outcome.messages);
    if (text && !FitsInList(path, list, *text, replace, outcome.messages))
        text.reset();
    if (text && replace)
        list.DeleteAllRows();
    outcome.ok = text && list.AppendFromText(*text);
    outcome.messages.push_back(
        outcome.ok ? Success("The list has been loaded.") : Error("An error occured loading the list."));
    return outcome;
}

std::string PlaylistFolder(std::string_view path)
{
    // "C:\lists\a.txt" gives "C:\lists" with no trailing separator; a bare file name gives an
    // empty folder.
    size_t separator = path.find_last_of("\\/");
    return std::string(separator == std::string_view::npos ? std::string_view() : path.substr(0, separator));
}

} // namespace qor
