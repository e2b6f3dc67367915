#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class CRegistryStore;
struct CSettingsRecord;

// The walk over the stored display list text (the ClipList setting): "QORSSL3.00|" followed by
// key|name|location|checked| per entry. The display engine walks the text directly; none of these
// functions keeps state between calls.
//
// Keys are "<<n>>" with n the entry's 0-based position. A key that does not occur in the list,
// the empty key included, stands for the first entry.

enum class EntryField { Key, Name, Location, Checked, NextKey };

// "<<n>>"
std::string MakeEntryKey(int32_t number);
// The number inside a key; 0 for the empty key or text that is not a number.
int32_t EntryKeyNumber(std::string_view key);
// The file name of a path without its folder ("\" or "/") and extension.
std::string TitleFromPath(std::string_view path);

// One field of the entry that `key` names. The next key of the last entry is the first entry's
// key; a list of one entry has no next key. Empty when the list is empty.
std::string GetEntryField(std::string_view clipList, std::string_view key, EntryField field);
// The first entry's key, or empty for an empty list.
std::string FirstEntryKey(std::string_view clipList);
// The number in the last entry's key, or -1 when the text holds no complete entry.
int32_t LastEntryNumber(std::string_view clipList);
// The key of the next checked entry after `start`, wrapping round; `start` itself when a full
// round finds no other checked entry; empty when the list has no next entry.
std::string NextCheckedEntryKey(std::string_view clipList, std::string_view start);

// Moves the record's CurrentIndex to the next checked entry (the first entry when there is no
// next one) and stores it at once. Always true.
bool AdvanceCurrentEntry(CSettingsRecord& record, CRegistryStore& store);
// Moves CurrentIndex back to the previous checked entry and stores it at once; false, with
// nothing changed, when there is none.
bool StepBackCurrentEntry(CSettingsRecord& record, CRegistryStore& store);
// Writes the record's CurrentIndex at once to the record's settings location.
bool StoreCurrentIndex(const CSettingsRecord& record, CRegistryStore& store);

} // namespace qor
