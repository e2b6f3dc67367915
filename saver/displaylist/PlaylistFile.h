#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CClipList;
struct CSettingsRecord;

// A message box the caller shows for a playlist operation. An empty title is the program's own.
struct UserMessage {
    enum class Icon { None, Information, Error };

    std::string title;
    Icon icon = Icon::None;
    std::string text;

    bool operator==(const UserMessage&) const = default;
};

// What a playlist operation did and the messages to show for it, in order.
struct PlaylistOutcome {
    bool ok = false;
    std::vector<UserMessage> messages;
};

// A playlist file ("*.qor") holds one list text, byte for byte as the ClipList setting.
constexpr std::string_view kPlaylistFilter = "QOR Screen Saver Playlist (*.qor)";
constexpr std::string_view kPlaylistPattern = "*.qor";
constexpr std::string_view kPlaylistExtension = "qor";
// The longest display list text the program takes from a file or keeps: what a remote list can
// carry, some ten thousand entries, far beyond a list made by hand.
constexpr size_t kMaxListTextBytes = 1'024'000;

// Writes the record's ClipList as it stands to `path`, replacing the file; no terminator.
// Adds "Unable to create the file!" to `messages` when the file cannot be created.
bool SavePlaylistFile(const std::string& path, const CSettingsRecord& record, std::vector<UserMessage>& messages);

// The page's Save: SavePlaylistFile and the closing "Success!" or "Error" message.
PlaylistOutcome SavePlaylist(const std::string& path, const CSettingsRecord& record);
// The page's Load after the append-or-replace question: the file's entries are appended, on
// Replace after deleting every row, then the closing message. A file that cannot be read, is not
// a list or would make the list too long changes no row. Appending keeps the selection and CurrentIndex.
PlaylistOutcome LoadPlaylist(const std::string& path, CClipList& list, bool replace);

// LastSaveListDir after the user chose `path` in a file dialog: the folder, without the
// separator before the file name.
std::string PlaylistFolder(std::string_view path);

} // namespace qor
