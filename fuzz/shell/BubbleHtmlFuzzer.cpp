// Any text as a notification body: parsed, laid out at a few widths, drawn and hit-tested.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CBubbleHtml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string html;
    // Units are read low byte first, so 0x41 0x04 gives U+0441; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < size; i += 2) {
        html += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    jux::shell::CBubbleHtml body(html);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 200, 200);
    HGDIOBJ old = SelectObject(dc, bmp);
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    SelectObject(dc, font);
    for (int width : {1, 37, 200}) {
        int h = body.Layout(dc, width, font);
        body.Draw(dc, 0, 0);
        // The height from Layout puts the hit test in the middle of the text just laid out for
        // this width.
        body.LinkAt(POINT{width / 2, h / 2});
    }
    body.Text();
    // The bitmap must leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return 0;
}
