// Local and global memory blocks over malloc. Blocks never move, so a handle
// is the block's address and locking returns it. A header before each block
// keeps its size and a mark that catches foreign pointers.
#include "winbase.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMark = 0x4A55584Du;

// With 16-byte alignment the header's size is a multiple of 16, so the block after it is aligned
// as well as the header is.
struct alignas(16) Header {
    size_t size;
    uint32_t mark;
    uint32_t locks;
};

// Steps back one header and tests the mark; null or a wrong mark gives nullptr. The bytes before
// the pointer must be readable.
Header* HeaderOf(void* block)
{
    if (!block)
        return nullptr;
    auto* header = static_cast<Header*>(block) - 1;
    return header->mark == kMark ? header : nullptr;
}

void* Allocate(UINT flags, size_t bytes)
{
    // Without this test the sum below could wrap around and yield a block far smaller than asked.
    if (bytes > SIZE_MAX - sizeof(Header)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = static_cast<Header*>((flags & LMEM_ZEROINIT) ? std::calloc(1, sizeof(Header) + bytes)
                                                                : std::malloc(sizeof(Header) + bytes));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *header = Header{bytes, kMark, 0};
    return header + 1;
}

// realloc carries the mark and lock count along but may move the block, so the caller must go on
// with the returned pointer. On failure the old block stays valid.
void* Reallocate(void* block, size_t bytes, UINT flags)
{
    Header* header = HeaderOf(block);
    if (!header || bytes > SIZE_MAX - sizeof(Header)) {
        SetLastError(header ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const size_t oldSize = header->size;
    auto* grown = static_cast<Header*>(std::realloc(header, sizeof(Header) + bytes));
    if (!grown) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    grown->size = bytes;
    // Only the added bytes are cleared: growing from 10 to 25 zeroes 15 bytes from offset 10.
    if ((flags & LMEM_ZEROINIT) && bytes > oldSize)
        std::memset(reinterpret_cast<char*>(grown + 1) + oldSize, 0, bytes - oldSize);
    return grown + 1;
}

// nullptr on success, the block back when it is not one of ours.
void* Release(void* block)
{
    if (!block)
        return nullptr;
    Header* header = HeaderOf(block);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    header->mark = 0;
    std::free(header);
    return nullptr;
}

}  // namespace

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    return Allocate(uFlags, uBytes);
}

HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags)
{
    return Reallocate(hMem, uBytes, uFlags);
}

HLOCAL LocalFree(HLOCAL hMem)
{
    return Release(hMem);
}

SIZE_T LocalSize(HLOCAL hMem)
{
    // The size asked for, not what malloc rounded it to; 0 also stands for null or an unknown
    // block.
    Header* header = HeaderOf(hMem);
    return header ? header->size : 0;
}

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    return Allocate(uFlags, dwBytes);
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    return Reallocate(hMem, dwBytes, uFlags);
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    return Release(hMem);
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    Header* header = HeaderOf(hMem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The count only serves GlobalUnlock's result; freeing and resizing do not look at it.
    __atomic_add_fetch(&header->locks, 1, __ATOMIC_RELAXED);
    return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    Header* header = HeaderOf(hMem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    uint32_t locks = __atomic_load_n(&header->locks, __ATOMIC_RELAXED);
    // A failed exchange reloads locks, so the loop retries with the current count and never takes
    // it below zero.
    while (locks > 0 && !__atomic_compare_exchange_n(&header->locks, &locks, locks - 1, false, __ATOMIC_RELAXED,
                                                     __ATOMIC_RELAXED)) {
    }
    // locks is the count before the decrement: 2 returns TRUE, 1 returns FALSE with NO_ERROR as
    // the last lock went, 0 returns FALSE with ERROR_NOT_LOCKED.
    if (locks <= 1) {
        SetLastError(locks == 0 ? ERROR_NOT_LOCKED : NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    Header* header = HeaderOf(hMem);
    return header ? header->size : 0;
}

LPVOID LocalLock(HLOCAL hMem)
{
    return GlobalLock(hMem);
}

BOOL LocalUnlock(HLOCAL hMem)
{
    return GlobalUnlock(hMem);
}
