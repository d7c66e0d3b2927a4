// Drawing calls of the device API: device contexts, bitmaps, brushes, pens,
// fonts, regions, blits and text. Also carries the drawing helpers that live
// beside the window calls on the device (DrawText, FillRect, DrawEdge, rectangle
// helpers, system colours, icons), so that code which only draws needs only
// this library (jux_gdi).
//
// Every call may be used from any thread; objects are guarded by one lock.
// Text is UTF-16. Coordinates are pixels (MM_TEXT only). Only 32-bit bitmaps
// and display surfaces can be drawn into; 1/4/8/16/24-bit bitmaps are sources.
// Drawing calls write opaque pixels (alpha 255); SRCCOPY copies the source's
// alpha and AlphaBlend computes it.
#pragma once

#include "wintypes.h"

// ---- Objects ---------------------------------------------------------------

#define OBJ_PEN 1
// A memory device context has its own type code, OBJ_MEMDC, so a check for "is this a DC" has to
// accept both 3 and 10.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// Same index as NULL_BRUSH (5), so the two names cannot both be case labels in one switch.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The stock numbers are not contiguous: 9 and 15 have no name here, so a table or loop over them
// must allow for holes.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// A COLORREF keeps its top byte zero, so this all-ones value cannot collide with a real colour.
#define CLR_INVALID 0xFFFFFFFFu
// Going through intptr_t sets all bits at full pointer width. The result is not null, so a plain
// null test does not catch it.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// ---- Bitmaps ---------------------------------------------------------------

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    // A bare address: copying a BITMAP copies this pointer, not the pixels, so it is useful only
    // while the bitmap behind it exists.
    LPVOID bmBits;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: rows bottom-up; negative: top-down
    WORD biPlanes;
    // DIB rows are padded to a multiple of 4 bytes. A 24-bit row of 5 pixels holds 15 bytes but
    // takes 16, so row offsets must use the padded size.
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero means the full palette for the depth: at 4 bits per pixel that is 16 entries, at 8 bits
    // 256.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// The layout is shared with stored bitmap data, so the size is fixed: nine 4-byte fields plus two
// 2-byte ones make 40. If LONG followed a 64-bit host long, this would stop the build instead of
// misreading headers.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first in memory, while a COLORREF has red in its lowest byte. Converting between them
// means swapping red and blue, not copying the four bytes.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// sizeof covers one palette entry only (44 bytes). A larger palette needs a bigger allocation: 256
// colours take 40 + 256 * 4 = 1064 bytes, with bmiColors indexed past its declared bound.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];  // the palette (or bit-field masks) follows the header
};

// The BITMAP comes first, so both structures start with the same bytes. The size given to
// GetObjectW tells which of the two the caller wants.
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

using LPBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

// ---- Brushes and pens ------------------------------------------------------

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_PATTERN 3

#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Pointer-wide because it holds a bitmap handle when lbStyle is BS_PATTERN; a 32-bit field
    // would cut the handle on a 64-bit build.
    ULONG_PTR lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    // Only x carries the pen width; y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
};

// ---- Fonts -----------------------------------------------------------------

#define LF_FACESIZE 32

// Weights run on a scale from 100 to 900; 0 leaves the choice to the font mapper.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the high four bits and the pitch in the low two, so one of each can be ORed
// into lfPitchAndFamily: FIXED_PITCH | FF_MODERN is 0x31.
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

struct LOGFONTW {
    LONG lfHeight;  // < 0: character height in pixels; > 0: cell height; 0: default
    LONG lfWidth;
    // Angles are in tenths of a degree, so 900 is a quarter turn.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating zero counts towards the 32 units, which leaves 31 for the name.
    WCHAR lfFaceName[LF_FACESIZE];
};
// Five LONGs (20), eight bytes (8) and 32 two-byte characters (64) give 92. With a 4-byte WCHAR
// the size would be 156, so this also guards the UTF-16 character type.
static_assert(sizeof(LOGFONTW) == 92);
using LOGFONT = LOGFONTW;

// tmHeight is tmAscent + tmDescent. Internal leading lies inside that height and external leading
// outside it, so line spacing is tmHeight + tmExternalLeading, and tmHeight - tmInternalLeading is
// the character height that a negative lfHeight asks for.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICW;

// A flag bit for the DWORD argument of the enumeration callback; test it with & rather than by
// equality.
#define TRUETYPE_FONTTYPE 0x0004
using FONTENUMPROCW = int (*)(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM);
using FONTENUMPROC = FONTENUMPROCW;

// ---- Device context state ---------------------------------------------------

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Includes the TA_RIGHT bit (6 = 4 + 2), so centred text also passes a plain & TA_RIGHT test. Mask
// with TA_CENTER first, then compare the result with TA_LEFT, TA_RIGHT or TA_CENTER.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
// Includes the TA_BOTTOM bit (24 = 16 + 8); mask with TA_BASELINE before comparing, as with the
// horizontal values.
#define TA_BASELINE 24

#define R2_COPYPEN 13

// The SIZE indexes ask for millimetres, the RES indexes for pixels.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define RASTERCAPS 38
// The RC_ values are bits within the RASTERCAPS answer, not indexes for GetDeviceCaps.
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800

// ---- Regions and clipping ----------------------------------------------------

#define ERROR 0
// An empty region is a successful result and is not zero. A truth test on a region call therefore
// detects failure only; compare with NULLREGION to detect emptiness.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The one mode where the order of the sources matters: it keeps the part of the first that is not
// in the second. RGN_COPY takes the first alone.
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- Raster operations -----------------------------------------------------

#define SRCCOPY 0x00CC0020u
// Bits 16 to 23 are the truth table of the operation, with pattern = F0, source = CC and
// destination = AA. Here CC | AA = EE; likewise SRCAND is CC & AA = 88 and SRCINVERT is CC ^ AA =
// 66.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
// The inverted source ORed with the destination: 33 | AA = BB.
#define MERGEPAINT 0x00BB0226u
// From here to WHITENESS the result does not depend on the source, so these codes suit PatBlt,
// which has no source DC.
#define PATCOPY 0x00F00021u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source: 255 leaves it as it is, 0 leaves the destination unchanged. With
    // 128, an opaque source value of 200 over 100 gives about 200 * 0.502 + 100 * 0.498 = 150.
    BYTE SourceConstantAlpha;
    // With AC_SRC_ALPHA the colour channels must already be multiplied by alpha: a value of 200 at
    // alpha 128 is stored as 100. Straight colours would come out too bright.
    BYTE AlphaFormat;
};

using COLOR16 = USHORT;
// Each channel keeps its 8-bit value in the high byte, so 0x80 is written as 0x8000. Storing the
// byte unshifted gives almost black.
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;  // 0x0000 .. 0xFF00
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
// Both fields are indexes into the vertex array passed to GradientFill, not coordinates.
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
#define GRADIENT_FILL_RECT_H 0x00
#define GRADIENT_FILL_RECT_V 0x01

// ---- Text output -------------------------------------------------------------

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
// DT_LEFT and DT_TOP are zero, so they cannot be tested with &; they hold when the other alignment
// bits are absent.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
// Bottom and vertical centring take effect only together with DT_SINGLELINE.
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
// The tab width then travels in bits 8 to 15 of the format, the same bits as DT_NOCLIP up to
// DT_END_ELLIPSIS, so those flags cannot be combined with it.
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing: the rectangle is resized to fit the text, which is one reason
// DrawTextW takes it as writable.
#define DT_CALCRECT 0x00000400
// Without this flag an ampersand underlines the next character and "&&" draws a single one; set it
// for text that is not a label.
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- Edges, system colours, icons ------------------------------------------

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// BDR_OUTER and BDR_INNER are masks for the two rings of a border, each covering its raised and
// sunken bit.
#define BDR_OUTER 0x0003
#define BDR_INNER 0x000C
// Each EDGE_ value takes one bit from each ring: raised is 1 | 4 = 5, sunken 2 | 8 = 10, etched 2
// | 4 = 6 and bump 1 | 8 = 9.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)

#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// Shrinks the caller's rectangle to the area inside the edge, which is why DrawEdge takes a
// writable one.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_STATIC 25
// The highest index. Numbers 0 to 26 are all in use, so a table of system colours needs 27 entries
// and a new colour has to extend it.
#define COLOR_STATICTEXT 26
// The 3D names share numbers with the button names, so setting one changes the other and both
// cannot be cases in one switch.
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

struct ICONINFO {
    // TRUE for an icon, FALSE for a cursor; the hotspot fields matter only for a cursor.
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;   // 1 = keep the screen, 0 = draw the colour pixel
    HBITMAP hbmColor;  // 32-bit with straight alpha, or opaque colours
};
using PICONINFO = ICONINFO*;

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

// ---- Device contexts ---------------------------------------------------------

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// Saves newer than the one restored are dropped too. After three saves numbered 1 to 3, -1
// restores 3, while 1 or -3 goes back to the first and discards all three.
BOOL RestoreDC(HDC dc, int saved);  // saved < 0: relative to the newest save
int GetDeviceCaps(HDC dc, int index);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// ---- Objects -------------------------------------------------------------------

HGDIOBJ GetStockObject(int index);
// Returns the object that was selected before. Keep it and select it back before deleting the new
// one, since an object should not be deleted while a DC still uses it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
DWORD GetObjectType(HGDIOBJ object);
// An inline function, not a macro, so classes with their own GetObject member keep their name. The
// other unsuffixed wrappers below work the same way and must follow the signature they forward to.
inline int GetObject(HGDIOBJ object, int size, LPVOID out) { return GetObjectW(object, size, out); }

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// On success `bits` receives the address of the pixels. That memory belongs to the bitmap and goes
// away with DeleteObject, so it must not be freed separately.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Copies rows [start, start + lines) of a bitmap into `bits` in the layout
// `info` asks for (32 or 24 bits); with bits null only fills in the header.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// There is no bitmap parameter: the table is that of the DIB section currently selected into `dc`.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetBrushOrgEx(HDC dc, LPPOINT origin);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);

HFONT CreateFontIndirectW(const LOGFONTW* font);
// The arguments follow the field order of LOGFONTW. Many neighbours share a type, so swapped
// values still compile.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face);
inline HFONT CreateFontIndirect(const LOGFONTW* font) { return CreateFontIndirectW(font); }

// ---- Colours and modes -------------------------------------------------------

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetROP2(HDC dc, int rop);
#define BLACKONWHITE 1
#define COLORONCOLOR 3
#define HALFTONE 4
// Stretching is always by nearest pixel; the mode is kept for callers that read it back.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// ---- Coordinates ---------------------------------------------------------------

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
// Adds to the current origin instead of replacing it: (10, 20) moved by (5, -5) becomes (15, 15).
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);

// ---- Regions and clipping --------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// `dest` must already be a valid region, as the call replaces its contents and creates no handle;
// it may also be one of the sources.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, LPRECT box);
BOOL EqualRgn(HRGN a, HRGN b);
struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
// The real size is the 32-byte header plus 16 bytes for each rectangle, so three rectangles need
// 80 bytes. Ask GetRegionData for the size first, allocate that much, then call again.
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];  // nCount RECTs
};
#define RDH_RECTANGLES 1
// The region's rectangles; with data null (or too small) returns the size needed.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);

int SelectClipRgn(HDC dc, HRGN region);  // a copy is taken; NULL removes the clip
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipRgn(HDC dc, HRGN region);     // 1 and the clip in `region`, 0 when none
// Can only narrow the current clip. To widen it again, restore a saved state or select another
// region.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, LPRECT box);
BOOL PtVisible(HDC dc, int x, int y);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---- Lines and shapes --------------------------------------------------------------

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT position);
// Draws from the current position up to, but not including, the end point, then makes that point
// the current position.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// `mesh` is untyped because its element type depends on the mode; for the two rectangle modes it
// is an array of GRADIENT_RECT, and meshCount counts elements, not bytes.
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount,
                  ULONG mode);

// ---- Blits ---------------------------------------------------------------------------

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
// Result = src * a + dest * (1 - srcAlpha * a) with a = SourceConstantAlpha / 255;
// with AC_SRC_ALPHA the source is premultiplied 32-bit.
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend);
// Copies every source pixel whose colour is not `transparent`.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent);
BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HANDLE src, int xSrc, int ySrc, int srcWidth,
                      int srcHeight, COLORREF transparent);

// ---- Text ---------------------------------------------------------------------------------

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// dx[i] is the advance from character i to the next, unlike the running totals of
// GetTextExtentExPointW: advances 5, 7, 6 here correspond to 5, 12, 18 there.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);  // count -1: zero-terminated
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// fit: characters that fit in maxExtent (when not NULL); dx[i]: extent of the first i + 1 characters.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx, LPSIZE size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Advance of every character code from first to last (inclusive, at most 65536).
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths);
int GetTextFaceW(HDC dc, int count, LPWSTR face);
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM param);

inline BOOL TextOut(HDC dc, int x, int y, LPCWSTR text, int count) { return TextOutW(dc, x, y, text, count); }
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    return ExtTextOutW(dc, x, y, options, rect, text, count, dx);
}
inline int DrawText(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    return DrawTextW(dc, text, count, rect, format);
}
inline BOOL GetTextExtentPointW(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32W(dc, text, count, size);
}
inline BOOL GetTextExtentPoint(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32W(dc, text, count, size);
}
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                        DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, face);
}
inline BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32W(dc, text, count, size);
}
inline BOOL GetTextExtentExPoint(HDC dc, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx, LPSIZE size) {
    return GetTextExtentExPointW(dc, text, count, maxExtent, fit, dx, size);
}
inline BOOL GetTextMetrics(HDC dc, TEXTMETRICW* metrics) { return GetTextMetricsW(dc, metrics); }
// `widths` needs last - first + 1 entries because both ends count: 'A' to 'Z' is 90 - 65 + 1 = 26.
inline BOOL GetCharWidth32(HDC dc, UINT first, UINT last, INT* widths) { return GetCharWidth32W(dc, first, last, widths); }
inline BOOL GetCharWidthW(HDC dc, UINT first, UINT last, INT* widths) { return GetCharWidth32W(dc, first, last, widths); }
inline BOOL GetCharWidth(HDC dc, UINT first, UINT last, INT* widths) { return GetCharWidth32W(dc, first, last, widths); }
inline int GetTextFace(HDC dc, int count, LPWSTR face) { return GetTextFaceW(dc, count, face); }
inline int EnumFontFamilies(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM param) {
    return EnumFontFamiliesW(dc, family, proc, param);
}

// ---- Drawing helpers ---------------------------------------------------------------------

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);  // brush may be (HBRUSH)(COLOR_x + 1)
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Inverting the same rectangle twice brings the colours back.
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
// Drawn by XOR, so a second call with the same rectangle removes it; calls have to stay paired.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// Takes the plain index. Only the brush cast for FillRect adds 1, which keeps COLOR_SCROLLBAR (0)
// from turning into a null handle: COLOR_WINDOW is 5 here and 6 there.
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);  // owned by the system, never deleted
// `indices` and `colors` are parallel arrays, each with `count` entries.
BOOL SetSysColors(int count, const INT* indices, const COLORREF* colors);

HICON CreateIconIndirect(PICONINFO info);
BOOL GetIconInfo(HICON icon, PICONINFO info);  // the caller deletes the two bitmaps
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);

// ---- Rectangles --------------------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, const RECT* src);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves both sides, so the width changes by twice dx: 10..20 with dx = 2 becomes 8..22. Negative
// values shrink the rectangle.
BOOL InflateRect(LPRECT rect, int dx, int dy);
// Returns FALSE and empties `dest` when the two do not overlap.
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
// Gives the smallest rectangle around both, including any gap between them; an empty input is
// ignored.
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
// The result must be a single rectangle, so `b` cuts something off only if it spans `a` completely
// in one direction; otherwise `dest` is just `a`.
BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b);
// Left and top edges are inside, right and bottom are outside, so adjoining rectangles never both
// claim a point.
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL IsRectEmpty(const RECT* rect);
// Compares the four coordinates, so two empty rectangles at different positions are not equal.
BOOL EqualRect(const RECT* a, const RECT* b);
