/*
 * Turns a folder on disk into sorted rows and does the string work on paths, filters and names
 * around it. List runs Find twice into one vector, folders before files. The path functions only
 * cut strings; besides Find, FolderExists alone asks the file system.
 */
#include "FileBrowseListing.h"

#include <algorithm>
#include <cstdio>

namespace FileBrowseListing {

namespace {

// Widens char by char, which suits ASCII text such as the formatted numbers below.
std::u16string Ascii(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p; ++p)
        out += static_cast<char16_t>(*p);
    return out;
}

bool IsHidden(const WIN32_FIND_DATAW& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) || data.cFileName[0] == u'.';
}

template <class Keep>
void Find(const std::u16string& pattern, bool showHidden, Keep keep, std::vector<Entry>& out)
{
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    // Start of this pass, so that the sort leaves rows from an earlier pass in front.
    size_t first = out.size();
    do {
        bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // In a do-while, continue still runs FindNextFileW, so a skipped entry moves the search
        // on.
        if (!keep(folder) || (!showHidden && IsHidden(data)))
            continue;
        Entry entry;
        entry.name = data.cFileName;
        entry.folder = folder;
        // Widened before the shift: high 1 and low 1 give 4294967297.
        entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        entry.written = data.ftLastWriteTime;
        out.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

}  // namespace

std::vector<Entry> List(const std::u16string& folder, const std::u16string& mask, bool showHidden,
                        int& folderCount)
{
    std::vector<Entry> entries;
    Find(folder + u"*", showHidden, [](bool isFolder) { return isFolder; }, entries);
    // Counted between the passes, while the vector holds folders only; rows below this index are
    // folders.
    folderCount = static_cast<int>(entries.size());
    Find(folder + (mask.empty() ? std::u16string(u"*.*") : mask), showHidden,
         [](bool isFolder) { return !isFolder; }, entries);
    return entries;
}

std::u16string SizeText(uint64_t size)
{
    char text[64];
    // Both limits are inclusive: 1024 gives "1024", 1025 gives "1.00K" and 1048576 gives
    // "1024.00K".
    if (size <= 1024)
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(size));
    else if (size <= 1048576)
        std::snprintf(text, sizeof text, "%.2fK", static_cast<double>(size) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.2fM", static_cast<double>(size) / 1048576.0);
    return Ascii(text);
}

std::u16string DateText(const FILETIME& time)
{
    FILETIME local{};
    SYSTEMTIME parts{};
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &parts))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", parts.wYear, parts.wMonth, parts.wDay, parts.wHour,
                  parts.wMinute);
    return Ascii(text);
}

std::vector<std::u16string> Patterns(const std::u16string& filters)
{
    std::vector<std::u16string> out;
    size_t start = 0;
    // Text after the last ';' is dropped: "*.wav;*.ini" yields just "*.wav".
    for (size_t end; (end = filters.find(u';', start)) != std::u16string::npos; start = end + 1) {
        if (end > start)
            out.push_back(filters.substr(start, end - start));
    }
    return out;
}

std::u16string PatternExtension(const std::u16string& pattern)
{
    // substr(1) would throw on an empty pattern. "*.*" leaves ".*", still a wildcard, so no
    // extension results.
    std::u16string extension = pattern.empty() ? std::u16string() : pattern.substr(1);
    if (extension.find_first_of(u"*?") != std::u16string::npos)
        return {};
    return extension;
}

std::u16string WithExtension(const std::u16string& name, const std::u16string& extension)
{
    // The length test comes first because the subtraction would wrap for a name shorter than the
    // extension.
    if (extension.empty() ||
        (name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0))
        return name;
    return name + extension;
}

bool FolderExists(const std::u16string& folder)
{
    // Without its '/' the root would be an empty path.
    if (folder == u"/")
        return true;
    std::u16string path = folder;
    if (!path.empty() && path.back() == u'/')
        path.pop_back();
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string FolderOf(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string(u"/") : path.substr(0, slash + 1);
}

std::u16string Parent(const std::u16string& folder)
{
    if (folder.size() <= 1)
        return u"/";
    // Starts before the final '/': in "/a/b/" the search begins at index 3, finds 2 and yields
    // "/a/".
    size_t slash = folder.find_last_of(u'/', folder.size() - 2);
    return slash == std::u16string::npos ? std::u16string(u"/") : folder.substr(0, slash + 1);
}

std::u16string CutAfter(const std::u16string& folder, int n)
{
    size_t at = 0;
    for (int seen = 0; at < folder.size(); ++at) {
        // seen counts only slashes: for "/a/b/" and n = 1 the second one, at index 2, gives "/a/".
        // With too few slashes the whole folder is returned.
        if (folder[at] == u'/' && seen++ == n)
            return folder.substr(0, at + 1);
    }
    return folder;
}

std::vector<std::u16string> Components(const std::u16string& folder)
{
    std::vector<std::u16string> out;
    size_t start = 0;
    for (size_t end; (end = folder.find(u'/', start)) != std::u16string::npos; start = end + 1) {
        // Skips the empty piece before the leading '/'.
        if (end > start)
            out.push_back(folder.substr(start, end - start));
    }
    return out;
}

}  // namespace FileBrowseListing
