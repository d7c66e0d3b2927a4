/*
 * Keeps a list of open files and refuses an open whose access or share mode clashes with an entry.
 * Files are matched by device and inode, so two paths to one file meet. A successful Add must be
 * paired with a Remove of its token.
 */
#include "CFileShares.h"

#include "winbase.h"

namespace {

bool Reads(DWORD access)
{
    return (access & (GENERIC_READ | GENERIC_ALL)) != 0;
}

bool Writes(DWORD access)
{
    return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
}

}  // namespace

CFileShares& CFileShares::Instance()
{
    static CFileShares* shares = new CFileShares;
    return *shares;
}

uint64_t CFileShares::Add(dev_t device, ino_t inode, DWORD access, DWORD share)
{
    const bool read = Reads(access);
    const bool write = Writes(access);
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& [token, open] : m_opens) {
        if (open.device != device || open.inode != inode)
            continue;
        // The test runs both ways: each side's access must be allowed by the other's share mode. A
        // reader sharing only FILE_SHARE_READ thus blocks a later writer.
        const bool conflict = (read && !(open.share & FILE_SHARE_READ)) ||
                              (write && !(open.share & FILE_SHARE_WRITE)) ||
                              (open.read && !(share & FILE_SHARE_READ)) ||
                              (open.write && !(share & FILE_SHARE_WRITE));
        if (conflict)
            return 0;
    }
    // Tokens start at 1, which keeps 0 free to mean a conflict.
    const uint64_t token = m_next++;
    m_opens.emplace(token, Open{device, inode, read, write, share});
    return token;
}

void CFileShares::Remove(uint64_t token)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_opens.erase(token);
}
