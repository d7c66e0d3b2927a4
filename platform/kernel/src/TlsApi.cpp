// Thread-local slots over pthread keys.
#include "winbase.h"

#include <pthread.h>

DWORD TlsAlloc()
{
    pthread_key_t key;
    // No destructor is registered, so a value still in the slot when a thread ends is not freed;
    // its owner must do that.
    if (pthread_key_create(&key, nullptr) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return TLS_OUT_OF_INDEXES;
    }
    return static_cast<DWORD>(key);
}

BOOL TlsFree(DWORD dwTlsIndex)
{
    if (pthread_key_delete(static_cast<pthread_key_t>(dwTlsIndex)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

LPVOID TlsGetValue(DWORD dwTlsIndex)
{
    // Null can be a stored value as well as an empty slot, so the last error is cleared to keep an
    // older error from being taken for a failure.
    SetLastError(ERROR_SUCCESS);
    return pthread_getspecific(static_cast<pthread_key_t>(dwTlsIndex));
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue)
{
    if (pthread_setspecific(static_cast<pthread_key_t>(dwTlsIndex), lpTlsValue) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
