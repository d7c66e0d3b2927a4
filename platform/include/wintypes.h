// Basic value types of the device API, as the Linux build defines them.
// Text is UTF-16 (char16_t); anything that may carry an address is pointer-wide.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using TCHAR = WCHAR;
using FLOAT = float;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;

using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPTSTR = WCHAR*;
using LPCTSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;

using HANDLE = void*;
using HMODULE = struct HMODULE__*;
using HINSTANCE = HMODULE;
using HWND = struct HWND__*;
using HDC = struct HDC__*;
using HGDIOBJ = void*;
using HBITMAP = struct HBITMAP__*;
using HBRUSH = struct HBRUSH__*;
using HPEN = struct HPEN__*;
using HFONT = struct HFONT__*;
using HRGN = struct HRGN__*;
using HPALETTE = struct HPALETTE__*;
using HICON = struct HICON__*;
using HCURSOR = HICON;
using HMENU = struct HMENU__*;
using HACCEL = struct HACCEL__*;
using HHOOK = struct HHOOK__*;
using HRSRC = struct HRSRC__*;
using HGLOBAL = void*;
using HLOCAL = void*;
using HIMAGELIST = struct HIMAGELIST__*;
using COLORREF = DWORD;  // 0x00BBGGRR
using ATOM = WORD;
using HRESULT = int32_t;
using LCID = DWORD;

#ifndef TRUE
// BOOL is a 32-bit integer, and a call may report success with a nonzero value other than 1. Test
// results with != FALSE or as a plain condition, because == TRUE would miss such a value.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The all-ones pointer, which is not null, so a null check does not catch it. The reinterpret_cast
// also keeps it out of constant expressions such as case labels.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
// The largest DWORD, so a computed timeout that reaches it would turn into an endless wait.
#define INFINITE 0xFFFFFFFFu
// By convention this counts the terminating zero, which leaves 259 units for the path itself.
#define MAX_PATH 260

#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef APIENTRY
#define APIENTRY
#endif

// The low byte comes first: MAKEWORD(0x34, 0x12) is 0x1234. The BYTE casts drop higher bits of
// either argument, so they cannot spill into the other half.
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// The shift is done on an unsigned DWORD and only the result becomes signed. MAKELONG(0, 0x8000)
// is therefore negative, which matters when it is widened to a pointer-sized type.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// Going through DWORD_PTR accepts a pointer-wide WPARAM or LPARAM as well as a DWORD. The
// static_cast does not take a real pointer, which has to be converted to an integer first.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// Takes bits 16 to 31. On a 64-bit value the mask drops bits 32 and up, so this is not the upper
// half of the full value.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) gives 0x00563412. Web-style 0xRRGGBB
// constants need red and blue swapped.
#define RGB(r, g, b) (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
// The WORD cast removes blue before the shift: 0x00563412 becomes 0x3412, then 0x34.
#define GetGValue(c) (static_cast<BYTE>(static_cast<WORD>(c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// By the API's convention right and bottom lie just outside the area, so the width is right - left
// with no + 1, and equal edges mean an empty rectangle.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPSIZE = SIZE*;

// One 64-bit count split in halves. Widen dwHighDateTime to 64 bits before shifting it by 32. The
// structure is only 4-byte aligned, so copy it rather than reading it through a ULONGLONG pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
// wMonth counts from 1, while wDayOfWeek counts from 0 for Sunday.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPFILETIME = FILETIME*;
using LPSYSTEMTIME = SYSTEMTIME*;
