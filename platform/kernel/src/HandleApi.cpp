#include "CHandleTable.h"

#include "winbase.h"

BOOL CloseHandle(HANDLE hObject)
{
    // The object goes when its last user lets it go (a running thread keeps
    // its own object).
    if (!CHandleTable::Instance().Remove(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
