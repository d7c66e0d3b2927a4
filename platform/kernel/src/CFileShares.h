// The files this process has open, with their access and share modes, so
// that an open which conflicts with an earlier one is refused as on the
// device. Thread-safe.
#pragma once

#include "wintypes.h"

#include <sys/types.h>

#include <map>
#include <mutex>
#include <utility>

class CFileShares
{
public:
    static CFileShares& Instance();

    // Registers an open of (device, inode); returns 0 on a sharing conflict,
    // otherwise a token for Remove.
    uint64_t Add(dev_t device, ino_t inode, DWORD access, DWORD share);
    void Remove(uint64_t token);

private:
    struct Open {
        dev_t device;
        ino_t inode;
        bool read;
        bool write;
        DWORD share;
    };

    CFileShares() = default;

    std::mutex m_lock;
    std::map<uint64_t, Open> m_opens;
    uint64_t m_next = 1;
};
