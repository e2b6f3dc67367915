#include "saver/displaylist/PlaylistFile.h"

#include "saver/displaylist/ClipList.h"
#include "saver/settings/SettingsRecord.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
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
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        messages.push_back({ "", UserMessage::Icon::None, "Unable to create the file!" });
        return false;
    }
    file.write(record.m_strClipList.data(), static_cast<std::streamsize>(record.m_strClipList.size()));
    file.close();
    return !file.fail();
}

namespace {

// The list text of a playlist file, or nothing when it cannot be read or is not a list.
std::optional<std::string> ReadPlaylistText(const std::string& path, std::vector<UserMessage>& messages)
{
    // Only a plain file has a length to read: a folder, device or pipe cannot be a list.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::uintmax_t length = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file || length > std::uintmax_t(std::numeric_limits<std::streamsize>::max()))
        return std::nullopt;
    std::string text(static_cast<size_t>(length), '\0');
    file.read(text.data(), static_cast<std::streamsize>(length));
    text.resize(static_cast<size_t>(file.gcount()));
    if (size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    if (!text.starts_with(kListMagic)) {
        messages.push_back(Error("The file " + path + " is not a valid file list."));
        return std::nullopt;
    }
    return text;
}

} // namespace

bool LoadPlaylistFile(const std::string& path, CClipList& list, std::vector<UserMessage>& messages)
{
    std::optional<std::string> text = ReadPlaylistText(path, messages);
    return text && list.AppendFromText(*text);
}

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
    if (text && replace)
        list.DeleteAllRows();
    outcome.ok = text && list.AppendFromText(*text);
    outcome.messages.push_back(
        outcome.ok ? Success("The list has been loaded.") : Error("An error occured loading the list."));
    return outcome;
}

std::string PlaylistFolder(std::string_view path)
{
    size_t separator = path.find_last_of("\\/");
    return std::string(separator == std::string_view::npos ? std::string_view() : path.substr(0, separator));
}

} // namespace qor
