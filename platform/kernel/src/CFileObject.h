// An open file: owns the descriptor and its entry in CFileShares.
#pragma once

#include "CKernelObject.h"

#include "wintypes.h"

class CFileObject : public CKernelObject
{
public:
    CFileObject(int fd, uint64_t shareToken) : m_fd(fd), m_shareToken(shareToken) {}
    ~CFileObject() override;

    int Fd() const { return m_fd; }

private:
    const int m_fd;
    const uint64_t m_shareToken;
};
