/*
 * Closes the descriptor, then drops the share entry that covered it.
 */
#include "CFileObject.h"

#include "CFileShares.h"

#include <unistd.h>

CFileObject::~CFileObject()
{
    close(m_fd);
    CFileShares::Instance().Remove(m_shareToken);
}
