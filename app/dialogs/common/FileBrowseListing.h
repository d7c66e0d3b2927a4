// What the file browser shows of the file system: a folder's entries in
// order, their size and date texts, and the folder-path arithmetic. Folder
// paths are absolute, start and end with '/' ("/" is the root). Names that
// start with '.' count as hidden, as do entries with the hidden attribute.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace FileBrowseListing {

struct Entry {
    std::u16string name;
    bool folder = false;
    uint64_t size = 0;
    FILETIME written{};
};

// The folders of `folder` then its files matching `mask` ("*.*" when empty),
// each part sorted by name (code-unit order); hidden entries only with
// showHidden. folderCount gets the number of folders.
std::vector<Entry> List(const std::u16string& folder, const std::u16string& mask, bool showHidden,
                        int& folderCount);

// "1024", "1.00K", "1024.00M": bytes up to 1024, KB up to 1 MB, else MB.
std::u16string SizeText(uint64_t size);
// Local time as "YYYY/MM/DD hh:mm".
std::u16string DateText(const FILETIME& time);

// The patterns of a filter string, each ended by ';' ("*.wav;*.ini;").
std::vector<std::u16string> Patterns(const std::u16string& filters);
// A pattern's extension: the pattern without its first character (".ini"
// for "*.ini"), empty when that leaves a wildcard.
std::u16string PatternExtension(const std::u16string& pattern);
// The name with the extension appended unless it ends with it already
// (case-sensitive).
std::u16string WithExtension(const std::u16string& name, const std::u16string& extension);

// Whether the folder exists (without its final '/').
bool FolderExists(const std::u16string& folder);
// The folder part of a path: up to and including its last '/' ("/" without one).
std::u16string FolderOf(const std::u16string& path);
// The folder without its last component; the root stays the root.
std::u16string Parent(const std::u16string& folder);
// The folder cut right after its (n + 1)-th '/' (n = 0 gives the root).
std::u16string CutAfter(const std::u16string& folder, int n);
// The folder's components in order ("/a/b/" gives "a", "b").
std::vector<std::u16string> Components(const std::u16string& folder);

}  // namespace FileBrowseListing
