// The shell's file icons: a small built-in set drawn here, in one small and
// one large image list that live as long as the process.
#include <algorithm>
#include <cwctype>
#include <mutex>
#include <string>

#include "IconCopy.h"
#include "jux/ImageLists.h"
#include "shellapi.h"

namespace {

// Each value is also the position of its picture in both image lists: Build draws cell i for value
// i, and SHGetFileInfoW returns the value as iIcon. A new icon therefore goes before kCount and
// needs a branch in DrawIcon, or it comes out as the plain page.
enum IconIndex { kFile, kFolder, kOpenFolder, kText, kPicture, kSound, kProgram, kCount };

// Fills the strip before drawing and is then turned into transparency by ImageList_AddMasked. An
// icon drawn with this colour would get holes in it.
constexpr COLORREF kKey = RGB(255, 0, 255);

void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, int l, int t, int r, int b, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FrameRect(dc, &rc, brush);
    DeleteObject(brush);
}

// One icon of side s at x; drawn in proportions of a 16-pixel design.
void DrawIcon(HDC dc, int index, int x, int s) {
    // Maps design units to pixels, rounding down: at s = 32, p(3) is 6; at s = 24 it is 72 / 16 =
    // 4. Shapes that should touch use the same design coordinate, so rounding opens no gap between
    // them.
    auto p = [s](int v) { return v * s / 16; };
    const COLORREF ink = RGB(60, 60, 60);
    if (index == kFolder || index == kOpenFolder) {
        Fill(dc, x + p(1), p(3), x + p(7), p(5), RGB(230, 180, 40));
        Fill(dc, x + p(1), p(4), x + p(15), p(14), RGB(250, 210, 80));
        Frame(dc, x + p(1), p(4), x + p(15), p(14), RGB(170, 120, 20));
        if (index == kOpenFolder) {
            // Drawn last, so it covers part of the frame. It reaches p(16), the cell's right edge,
            // but that edge is exclusive and the next icon stays untouched.
            Fill(dc, x + p(3), p(7), x + p(16), p(14), RGB(255, 230, 130));
        }
        return;
    }
    // A page with a folded corner.
    Fill(dc, x + p(3), p(1), x + p(13), p(15), RGB(255, 255, 255));
    Frame(dc, x + p(3), p(1), x + p(13), p(15), ink);
    Fill(dc, x + p(10), p(1), x + p(13), p(4), RGB(200, 200, 200));
    switch (index) {
        case kText:
            // At s = 32 the four lines start at 10, 14, 18 and 22 and are 2 pixels tall. Below s =
            // 16, p(1) is 0, and without the max the lines would vanish.
            for (int y = 5; y <= 11; y += 2) Fill(dc, x + p(5), p(y), x + p(11), p(y) + std::max(1, p(1)), ink);
            break;
        case kPicture:
            Fill(dc, x + p(5), p(6), x + p(11), p(12), RGB(90, 160, 230));
            Fill(dc, x + p(5), p(10), x + p(11), p(12), RGB(60, 150, 60));
            break;
        case kSound:
            Fill(dc, x + p(6), p(9), x + p(9), p(12), ink);
            Fill(dc, x + p(8), p(4), x + p(9), p(10), ink);
            Fill(dc, x + p(8), p(4), x + p(11), p(5), ink);
            break;
        case kProgram:
            Fill(dc, x + p(5), p(5), x + p(11), p(11), RGB(80, 110, 200));
            break;
        default: break;
    }
}

// Draws all icons side by side into one bitmap and lets the list cut it into squares of side s: at
// s = 16 the strip is 112 by 16 and the folder takes columns 16 to 31. The caller gets ownership
// of the list.
HIMAGELIST Build(int s) {
    HIMAGELIST list = ImageList_Create(s, s, ILC_COLOR32 | ILC_MASK, kCount, 1);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, s * kCount, s);
    HGDIOBJ old = SelectObject(mem, strip);
    Fill(mem, 0, 0, s * kCount, s, kKey);
    for (int i = 0; i < kCount; ++i) {
        DrawIcon(mem, i, i * s, s);
    }
    // The strip has to leave the memory DC before it is added, because a bitmap can be selected
    // into only one DC at a time and the image list needs to read it.
    SelectObject(mem, old);
    ImageList_AddMasked(list, strip, kKey);
    DeleteObject(strip);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return list;
}

// Picks the icon by the folder flag first, then by extension. A folder named "a.txt" still gets a
// folder icon, and an unlisted extension falls back to kFile.
int IconFor(const std::u16string& name, bool folder, bool open) {
    if (folder) {
        return open ? kOpenFolder : kFolder;
    }
    size_t dot = name.rfind(u'.');
    size_t slash = name.find_last_of(u"/\\");
    // A dot before the last separator belongs to a directory name: in "/a.b/readme" the dot is at
    // 2 and the slash at 4, so the file has no extension.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
        return kFile;
    }
    std::u16string ext = name.substr(dot + 1);
    // Lowers ASCII letters only, which is enough because the extensions compared below are all
    // ASCII.
    for (char16_t& c : ext) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    if (ext == u"txt" || ext == u"log" || ext == u"ini" || ext == u"htm" || ext == u"html") return kText;
    if (ext == u"png" || ext == u"gif" || ext == u"bmp" || ext == u"jpg" || ext == u"jpeg") return kPicture;
    if (ext == u"wav" || ext == u"mp3" || ext == u"wma" || ext == u"mid" || ext == u"ogg") return kSound;
    if (ext == u"exe" || ext == u"dll" || ext == u"so" || ext == u"cab") return kProgram;
    return kFile;
}

// With SHGFI_USEFILEATTRIBUTES the caller's attributes decide and the path need not exist.
// Otherwise the file system is asked, and a path that cannot be read counts as a file.
bool IsFolder(LPCWSTR path, DWORD attributes, UINT flags) {
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        return attributes & FILE_ATTRIBUTE_DIRECTORY;
    }
    DWORD real = GetFileAttributesW(path);
    // INVALID_FILE_ATTRIBUTES has all its bits set, so the directory bit alone would make a
    // missing path look like a folder.
    return real != INVALID_FILE_ATTRIBUTES && (real & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
    // A null info is allowed, for a caller that wants only the return value; a given one must be
    // at least the full structure, since the fields below are written without further size checks.
    if (!path || (info && size < sizeof(SHFILEINFOW))) {
        return 0;
    }
    static std::once_flag once;
    static HIMAGELIST lists[2] = {};
    // The first call builds both lists, and calls arriving meanwhile on other threads wait here.
    // After that the array is only read, so it needs no lock.
    std::call_once(once, [] {
        lists[0] = Build(jux::shell::Scale(32));
        lists[1] = Build(jux::shell::Scale(16));
        jux::ProtectImageList(lists[0]);
        jux::ProtectImageList(lists[1]);
    });
    bool folder = IsFolder(path, attributes, flags);
    std::u16string name(path);
    int index = IconFor(name, folder, flags & SHGFI_OPENICON);
    // Both lists hold the same icons in the same order, so index fits either one.
    HIMAGELIST list = lists[(flags & SHGFI_SMALLICON) ? 1 : 0];
    if (info) {
        info->iIcon = index;
        // ImageList_GetIcon makes a new icon for each call, which the caller has to destroy.
        info->hIcon = (flags & SHGFI_ICON) ? ImageList_GetIcon(list, index, ILD_NORMAL) : nullptr;
        info->dwAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
        if (flags & SHGFI_DISPLAYNAME) {
            size_t slash = name.find_last_of(u"/\\");
            std::u16string shown = slash == std::u16string::npos ? name : name.substr(slash + 1);
            // Cuts a long name to leave room for the terminator written below. A path that ends in
            // a separator gives an empty display name.
            shown.resize(std::min<size_t>(shown.size(), MAX_PATH - 1));
            std::copy(shown.begin(), shown.end(), info->szDisplayName);
            info->szDisplayName[shown.size()] = 0;
        }
        if (flags & SHGFI_TYPENAME) {
            std::u16string type = folder ? u"Folder" : u"File";
            std::copy(type.begin(), type.end(), info->szTypeName);
            info->szTypeName[type.size()] = 0;
        }
    }
    if (flags & SHGFI_SYSICONINDEX) {
        // With this flag the return value is the list itself, shared by all callers and not theirs
        // to destroy; without it a plain 1 reports success.
        return reinterpret_cast<DWORD_PTR>(list);
    }
    return 1;
}
