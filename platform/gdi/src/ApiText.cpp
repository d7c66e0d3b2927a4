// Text output, measurement, metrics and font enumeration.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FontEngine.h"
#include "TextRun.h"

using namespace jux::gdi;


// Works out the advances first, since their sum decides where aligned text starts, then turns the
// reference point into the run's top left corner and hands the run to DrawTextRun.
BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    // Null text is fine when count is 0. The upper limit keeps count well within an int.
    if (!dc || (count && !text) || count > (1u << 24)) return FALSE;
    FontFace* face = dc->Face();
    if (!face) return FALSE;
    int n = static_cast<int>(count);
    std::vector<int> adv(n);
    // Spacing given by the caller replaces the font's own, and so also decides the width used for
    // alignment.
    if (dx) std::memcpy(adv.data(), dx, sizeof(int) * n);
    else TextAdvances(*face, text, n, adv.data());
    int width = 0;
    for (int a : adv) width += a;

    DcState& s = dc->State();
    x = DeviceContext::Saturate(x);
    y = DeviceContext::Saturate(y);
    UINT align = s.textAlign;
    // With TA_UPDATECP the current position replaces the x and y that were passed in.
    if (align & TA_UPDATECP) x = s.current.x, y = s.current.y;
    int left = x;
    // TA_CENTER contains the bit of TA_RIGHT, so it has to be compared as a whole and tested
    // first. TA_BASELINE and TA_BOTTOM below are related in the same way. Centred at x = 100, a
    // width of 30 starts at 85.
    if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
    else if (align & TA_RIGHT) left = x - width;
    const FontMetrics& m = face->Metrics();
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE) top = y - m.ascent;
    else if (align & TA_BOTTOM) top = y - m.height;
    if (align & TA_UPDATECP) {
        // Centred text leaves the current position alone, right-aligned text moves it to the run's
        // start and left-aligned text to its end. Only x changes.
        if ((align & TA_CENTER) == TA_CENTER) {
        } else if (align & TA_RIGHT) s.current.x = left;
        else s.current.x = left + width;
    }

    RunStyle style;
    // The style only points into adv, which therefore has to live until DrawTextRun returns.
    style.advances = adv.data();
    style.clip = (options & ETO_CLIPPED) && rect ? rect : nullptr;
    style.opaqueRect = (options & ETO_OPAQUE) && rect ? rect : nullptr;
    // The background mode counts only when no opaque rectangle was given.
    style.opaque = !style.opaqueRect && s.bkMode == OPAQUE;
    DrawTextRun(*dc, left, top, text, n, style);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    // Must be refused before the cast to UINT, which would turn -1 into 4294967295.
    if (count < 0) return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentExPointW(HDC handle, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx, LPSIZE size) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || count < 0 || (count && !text) || !size) return FALSE;
    FontFace* face = dc->Face();
    if (!face) return FALSE;
    std::vector<int> adv(count);
    TextAdvances(*face, text, count, adv.data());
    int total = 0, fitted = 0;
    bool fitting = true;
    for (int i = 0; i < count; ++i) {
        total += adv[i];
        if (dx) dx[i] = total;
        // The first character that does not fit ends the count for good, even if a later negative
        // advance brings the total back under the limit. Advances 5, 6, 4 with maxExtent 12 give
        // totals 5, 11, 15 and a fit of 2; dx and size still cover all three.
        if (fitting && (maxExtent < 0 || total <= maxExtent)) fitted = i + 1;
        else fitting = false;
    }
    if (fit) *fit = fitted;
    *size = {total, face->Metrics().height};
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    // A negative extent means no limit.
    return GetTextExtentExPointW(dc, text, count, -1, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* tm) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !tm) return FALSE;
    FontFace* face = dc->Face();
    if (!face) return FALSE;
    const FontMetrics& m = face->Metrics();
    // Sizes come from the face that was found, but weight, italic, underline and strikeout come
    // from the font's description.
    const LOGFONTW& lf = dc->State().font->Description();
    *tm = TEXTMETRICW{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = dc->Dpi();
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = u'?';
    tm->tmBreakChar = u' ';
    tm->tmItalic = lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // The low bit set means a variable pitch font (the device's odd convention).
    tm->tmPitchAndFamily = static_cast<BYTE>((face->FixedPitch() ? FF_MODERN : FF_SWISS | 1) | 0x04);
    tm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

int GetTextFaceW(HDC handle, int count, LPWSTR out) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    if (!dc || !dc->State().font) return 0;
    const LOGFONTW& lf = dc->State().font->Description();
    std::u16string name(lf.lfFaceName, std::char_traits<char16_t>::length(lf.lfFaceName));
    // A font created without a face name reports the family of the face in use.
    if (name.empty())
        if (FontFace* face = dc->Face()) name = FromUtf8(face->Family());
    // Without a buffer the result counts the terminator, with one it does not. A five-letter name
    // gives 6 here, but with count = 4 three letters are copied and 3 is returned.
    if (!out) return static_cast<int>(name.size()) + 1;
    if (count <= 0) return 0;
    int n = std::min<int>(count - 1, static_cast<int>(name.size()));
    std::memcpy(out, name.data(), sizeof(WCHAR) * n);
    out[n] = 0;
    return n;
}

int EnumFontFamiliesW(HDC handle, LPCWSTR family, FONTENUMPROCW proc, LPARAM param) {
    if (!proc) return 0;
    std::vector<std::u16string> names;
    {
        // The names are copied under the lock, which is released at the end of this block, before
        // the loop calls back.
        GdiGuard guard(GdiLock());
        names = FontEngine::Instance().Families();
    }
    // Stays 1 when no family matches; otherwise the last value from the callback is returned.
    int result = 1;
    for (const auto& name : names) {
        if (family && name != family) continue;
        LOGFONTW lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::memcpy(lf.lfFaceName, name.data(), sizeof(WCHAR) * name.size());
        TEXTMETRICW tm{};
        HFONT font = CreateFontIndirectW(&lf);
        HDC dc = CreateCompatibleDC(handle);
        // A temporary DC does the measuring, so the caller's DC keeps its font. The old font goes
        // back in before the DC and the new font are deleted.
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(font);
        // The callback runs outside the lock: it may draw or enumerate again.
        result = proc(&lf, &tm, TRUETYPE_FONTTYPE, param);
        if (!result) break;
    }
    return result;
}

BOOL GetCharWidth32W(HDC handle, UINT first, UINT last, INT* widths) {
    // The order test comes before the subtraction, which would wrap around for unsigned values.
    // Both ends are included, so widths needs last - first + 1 entries.
    if (!widths || last < first || last - first >= 0x10000) return FALSE;
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    FontFace* face = dc ? dc->Face() : nullptr;
    if (!face) return FALSE;
    for (UINT c = first; c <= last; ++c) widths[c - first] = face->Advance(c);
    return TRUE;
}
