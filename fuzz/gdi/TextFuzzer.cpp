// Text from the network (names, messages, status texts) is measured and drawn
// as it comes: any UTF-16, any DrawText flags and rectangle sizes.
// Input: format (4 bytes), width, height, font height (1 byte each), then text.
#include <cstdint>
#include <cstring>
#include <vector>

#include <windows.h>

namespace {

struct Canvas {
    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 96, -48, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
    }
    HDC dc;
    HBITMAP bitmap;
};

}  // namespace

// Faces of the large fallback fonts come and go with the face cache; the
// default quarantine would hold the freed ones past the memory limit.
// fontconfig is built without frame pointers: only the slow unwinder gives
// the frames the suppressions below name.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32:fast_unwind_on_malloc=0:malloc_context_size=64";
}

// fontconfig fills its own caches while it loads its configuration and fonts
// and on first use of a fallback font's rules, and keeps them through offsets
// the leak checker cannot follow. Only those are suppressed: patterns, sets
// and character sets the font engine makes (and their contents) still count.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:FcInit\n"
           "leak:FcConfigAppFontAddFile\n"
           "leak:FcConfigSubstituteWithPat\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Canvas canvas;
    if (size < 7) return 0;
    UINT format;
    std::memcpy(&format, data, 4);
    format &= ~static_cast<UINT>(DT_MODIFYSTRING);  // needs a writable buffer with room
    int width = static_cast<int8_t>(data[4]) * 2;
    int height = static_cast<int8_t>(data[5]) * 2;
    int fontHeight = static_cast<int8_t>(data[6]);
    std::vector<WCHAR> text((size - 7) / 2);
    if (!text.empty()) std::memcpy(text.data(), data + 7, text.size() * 2);
    int n = static_cast<int>(text.size());

    LOGFONTW lf{};
    lf.lfHeight = fontHeight;
    lf.lfWeight = (format & 1) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (format >> 1) & 1;
    lf.lfUnderline = (format >> 2) & 1;
    std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(canvas.dc, font);

    RECT r{4, 4, 4 + width, 4 + height};
    DrawTextW(canvas.dc, text.data(), n, &r, format & ~static_cast<UINT>(DT_CALCRECT));
    RECT calc{0, 0, width, 0};
    DrawTextW(canvas.dc, text.data(), n, &calc, format | DT_CALCRECT);
    std::vector<INT> dx(n + 1);
    int fit = 0;
    SIZE extent{};
    GetTextExtentExPointW(canvas.dc, text.data(), n, width, &fit, dx.data(), &extent);
    ExtTextOutW(canvas.dc, width, height, ETO_CLIPPED | ETO_OPAQUE, &r, text.data(), static_cast<UINT>(n), nullptr);

    SelectObject(canvas.dc, old);
    DeleteObject(font);
    return 0;
}
