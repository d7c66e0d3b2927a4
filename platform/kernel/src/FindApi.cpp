// Folder listings: FindFirstFile / FindNextFile / FindClose.
#include "CErrno.h"
#include "CFindObject.h"
#include "CHandleTable.h"
#include "CPathName.h"
#include "CWildcard.h"

#include "winbase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace {

// Failure here is INVALID_HANDLE_VALUE, not null, so callers must compare with that.
HANDLE FailHandle(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    std::string path;
    if (!CPathName::FromWide(lpFileName, &path))
        return INVALID_HANDLE_VALUE;
    if (!lpFindFileData)
        return FailHandle(ERROR_INVALID_PARAMETER);
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::u16string pattern = CPathName::ToWide(slash == std::string::npos ? path : path.substr(slash + 1));
    // A path ending in a slash leaves no pattern.
    if (pattern.empty())
        return FailHandle(ERROR_FILE_NOT_FOUND);

    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return FailHandle(errno == ENOENT || errno == ENOTDIR ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND)
                                                              : CErrno::ToError(errno, ERROR_PATH_NOT_FOUND));
    std::vector<CFindObject::Entry> entries;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        std::u16string wide = CPathName::ToWide(name);
        // A name of MAX_PATH units or more would leave no room for the ending null in the caller's
        // structure.
        if (wide.size() >= MAX_PATH || !CWildcard::Matches(pattern, wide))
            continue;
        CFindObject::Entry entry{std::move(wide), {}};
        // The link's target is described if it can be reached, otherwise the link itself; an entry
        // gone since readdir fails both and is left out.
        if (fstatat(dirfd(dir), name.c_str(), &entry.info, 0) != 0 &&
            fstatat(dirfd(dir), name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    if (entries.empty())
        return FailHandle(ERROR_FILE_NOT_FOUND);
    // readdir promises no order, so the names are sorted by their UTF-16 units.
    std::sort(entries.begin(), entries.end(),
              [](const CFindObject::Entry& a, const CFindObject::Entry& b) { return a.name < b.name; });

    auto find = std::make_shared<CFindObject>(std::move(entries));
    // The list is not empty here, so this first step has an entry to give.
    find->Next(lpFindFileData);
    SetLastError(ERROR_SUCCESS);
    return CHandleTable::Instance().Add(std::move(find));
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    std::shared_ptr<CFindObject> find = CHandleTable::Instance().GetAs<CFindObject>(hFindFile);
    if (!find)
        return FALSE;
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!find->Next(lpFindFileData)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // The type is checked first, so a handle of another kind is not removed here.
    if (!CHandleTable::Instance().GetAs<CFindObject>(hFindFile))
        return FALSE;
    CHandleTable::Instance().Remove(hFindFile);
    return TRUE;
}
