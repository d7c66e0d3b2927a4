/*
 * Hands out a prepared list of folder entries, turning one into WIN32_FIND_DATAW per call. The
 * lock covers the position, so threads sharing a search get different entries.
 */
#include "CFindObject.h"

#include "CFileInfo.h"

#include <cstring>

bool CFindObject::Next(WIN32_FIND_DATAW* data)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_next >= m_entries.size())
        return false;
    const Entry& entry = m_entries[m_next++];
    // copy below adds no terminator, so this zeroing is what ends the name.
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = CFileInfo::Attributes(entry.info);
    data->ftCreationTime = CFileInfo::ToFileTime(entry.info.st_ctim);
    data->ftLastAccessTime = CFileInfo::ToFileTime(entry.info.st_atim);
    data->ftLastWriteTime = CFileInfo::ToFileTime(entry.info.st_mtim);
    const auto size = S_ISDIR(entry.info.st_mode) ? uint64_t{0} : static_cast<uint64_t>(entry.info.st_size);
    // A file of 5 GiB, 0x140000000 bytes, gives high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    entry.name.copy(data->cFileName, entry.name.size());
    return true;
}
