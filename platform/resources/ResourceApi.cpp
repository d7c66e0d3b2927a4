// Finding and loading a module's resources.
#include <algorithm>
#include <cstring>
#include <vector>

#include "../menus/CMenu.h"
#include "CResourceRegistry.h"
#include "PngImage.h"
#include "windlg.h"

using jux::ResourceEntry;
using jux::resources::CResourceRegistry;

namespace {

// An HRSRC is simply the address of the registry's entry, so it needs no release.
const ResourceEntry* Entry(HRSRC resource) { return reinterpret_cast<const ResourceEntry*>(resource); }

const ResourceEntry* Lookup(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return CResourceRegistry::Get().Find(module, name, type);
}

// Builds an icon from PNG data. CreateIconIndirect copies both bitmaps, so they are deleted here
// whether or not it succeeds.
HICON IconFromPng(const ResourceEntry* e) {
    int width = 0;
    int height = 0;
    HBITMAP color = jux::resources::DecodePng(e->data, e->size, &width, &height);
    if (!color) {
        return nullptr;
    }
    // Rows of a one-bit bitmap are padded to 16 bits: a width of 16 takes 2 bytes a row and a
    // width of 17 takes 4. With the mask all zero, the colour bitmap's alpha decides what shows.
    std::vector<uint8_t> zeros(static_cast<size_t>((width + 15) / 16 * 2) * static_cast<size_t>(height), 0);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, zeros.data());
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(Lookup(module, name, type)));
}

// The handle is the address of the resource bytes themselves. Nothing is allocated, which is why
// LockResource returns its argument and FreeResource has nothing to do. The data belongs to the
// module and must not be written to.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    return resource ? const_cast<unsigned char*>(Entry(resource)->data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) { return resource ? Entry(resource)->size : 0; }

BOOL FreeResource(HGLOBAL) { return FALSE; }

// Returns the length in characters, or 0 when the string is missing. With maxCount 0, buffer is
// taken as the address of a pointer, which is set to the text inside the resource; the caller must
// then use the returned length and not count on a terminator.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int maxCount) {
    if (!buffer || maxCount < 0) {
        return 0;
    }
    const ResourceEntry* e = Lookup(instance, MAKEINTRESOURCE(id), RT_STRING);
    const int length = e ? static_cast<int>(e->size / sizeof(WCHAR)) : 0;
    if (maxCount == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = e ? reinterpret_cast<LPCWSTR>(e->data) : nullptr;
        return length;
    }
    // One place is kept for the terminator: a string of 10 characters read into a buffer of 4
    // gives 3 characters and a null.
    const int n = std::min(length, maxCount - 1);
    if (n > 0) {
        std::memcpy(buffer, e->data, static_cast<size_t>(n) * sizeof(WCHAR));
    }
    buffer[std::max(n, 0)] = 0;
    return std::max(n, 0);
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    const ResourceEntry* e = Lookup(instance, name, RT_MENU);
    return e ? jux::menus::LoadMenuFromData(e->data, e->size) : nullptr;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    const ResourceEntry* e = Lookup(instance, name, RT_ACCELERATOR);
    if (!e) {
        return nullptr;
    }
    std::vector<ACCEL> table;
    // Records are 8 bytes long, of which the first 6 are used. An incomplete record at the end is
    // ignored, so 20 bytes give at most two.
    for (size_t at = 0; at + 8 <= e->size; at += 8) {
        WORD f, key, cmd;
        std::memcpy(&f, e->data + at, 2);
        std::memcpy(&key, e->data + at + 2, 2);
        std::memcpy(&cmd, e->data + at + 4, 2);
        table.push_back(ACCEL{static_cast<BYTE>(f & 0x7F), key, cmd});
        // Bit 0x80 marks the last record; it was masked out of the flags stored above.
        if (f & 0x80) {
            break;
        }
    }
    return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    const ResourceEntry* e = Lookup(instance, name, RT_GROUP_ICON);
    return e ? IconFromPng(e) : nullptr;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    const ResourceEntry* e = Lookup(instance, name, RT_BITMAP);
    return e ? jux::resources::DecodePng(e->data, e->size, nullptr, nullptr) : nullptr;
}

// The size and load flags are ignored, so a picture comes back at its stored size.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT) {
    switch (type) {
        case IMAGE_ICON:
            return LoadIconW(instance, name);
        case IMAGE_BITMAP:
            return LoadBitmapW(instance, name);
        default:
            return nullptr;
    }
}
