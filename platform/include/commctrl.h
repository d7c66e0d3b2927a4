// Common controls of the device API: image lists, toolbar, list view,
// trackbar, up-down and date-time picker. Text is UTF-16.
#pragma once

#include "windows.h"


#define ODT_LISTVIEW 102

// ---- Initialisation ----------------------------------------------------------

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;

// Class bits for dwICC, to be combined with OR. ICC_ALL_CLASSES sets all of bits 0 to 13,
// including 0x40, 0x80 and 0x200, which have no name here.
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_DATE_CLASSES 0x00000100
#define ICC_COOL_CLASSES 0x00000400
#define ICC_INTERNET_CLASSES 0x00000800
#define ICC_TOOLTIP_CLASSES 0x00001000
#define ICC_CAPEDIT_CLASS 0x00002000
#define ICC_ALL_CLASSES 0x00003FFF

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
void InitCommonControls();

// ---- Shared notifications and styles -------------------------------------------

#define NM_FIRST 0U
// Notification codes count down from an unsigned zero and wrap: NM_CLICK is 0xFFFFFFFE. Compare
// them as unsigned values, as in NMHDR's code.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_RECOGNIZEGESTURE (NM_FIRST - 16)

// Tap-and-hold: controls tell their parent with WM_NOTIFY, code GN_CONTEXTMENU.
#define GN_CONTEXTMENU 1000

// The header comes first, so the lParam of WM_NOTIFY can be read as NMHDR until the code is known
// and then cast to this type. The same holds for the other notification structs below.
struct NMRGINFO {
    NMHDR hdr;
    POINT ptAction;  // screen coordinates
    // The type is unsigned, so "none" arrives as all ones; convert to int before testing for a
    // negative index.
    DWORD_PTR dwItemSpec;  // list view: the item under the stylus, -1 for none
};
using PNMRGINFO = NMRGINFO*;

#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
// This equals CCS_TOP | CCS_NOMOVEY, so testing one bit cannot tell the three apart. Mask with 3
// and compare the whole value.
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_ADJUSTABLE 0x00000020L
#define CCS_NODIVIDER 0x00000040L
#define CCS_VERT 0x00000080L

// RGB() leaves the top byte zero, so neither of these two markers can collide with a real colour.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// Custom draw.
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
// The low stage values are numbers, not flags: 3 is also 1 | 2. Compare the full stage, for
// example 0x00010001 for CDDS_ITEMPREPAINT.
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
// Added on top of an item stage: a sub-item about to be painted has stage 0x00030001.
#define CDDS_SUBITEM 0x00020000

// These are the values a parent returns from NM_CUSTOMDRAW. Later stages are sent only if asked
// for, so a handler that wants items must answer CDDS_PREPAINT with CDRF_NOTIFYITEMDRAW.
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// The same bit as CDRF_NOTIFYITEMDRAW. The stage being answered decides the meaning: items when
// returned for CDDS_PREPAINT, sub-items when returned for CDDS_ITEMPREPAINT.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040

#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CDIS_DEFAULT 0x0020
#define CDIS_HOT 0x0040
#define CDIS_MARKED 0x0080
#define CDIS_INDETERMINATE 0x0100

// Common head of the toolbar and list view custom-draw structs, which embed it as their first
// member. Check hdr to see which control sent it before casting to the larger type.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// ---- Image lists -----------------------------------------------------------------

#define ILC_MASK 0x0001
// The depth constants equal the bits per pixel, for example 0x18 is 24. Bit 0 is free in each of
// them, so ILC_MASK can be added: 16-bit with a mask is 0x0011.
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020

#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010
#define ILD_BLEND25 0x0002
#define ILD_BLEND50 0x0004
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
#define ILD_IMAGE 0x0020

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Here mask is a colour, not a bitmap: pixels of that colour become the transparent ones.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// Index -1 asks ImageList_ReplaceIcon to append instead of overwrite, and the result is the index
// of the new image.
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
BOOL ImageList_Remove(HIMAGELIST list, int index);
// Index -1 means every image. A failed lookup that yields -1 must therefore not be passed on to
// ImageList_Remove, or the whole list is emptied.
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);

// ---- Toolbar ---------------------------------------------------------------------

#define TOOLBARCLASSNAME u"ToolbarWindow32"

// Two groups share this prefix. Values below 0x100 are button styles and fit the BYTE fsStyle;
// those from 0x100 up are styles of the toolbar window and would be cut off there.
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_DROPDOWN 0x0008
#define TBSTYLE_AUTOSIZE 0x0010
#define TBSTYLE_NOPREFIX 0x0020
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_CUSTOMERASE 0x2000
#define BTNS_BUTTON TBSTYLE_BUTTON
#define BTNS_SEP TBSTYLE_SEP
#define BTNS_CHECK TBSTYLE_CHECK
#define BTNS_GROUP TBSTYLE_GROUP
#define BTNS_DROPDOWN TBSTYLE_DROPDOWN
#define BTNS_AUTOSIZE TBSTYLE_AUTOSIZE
#define BTNS_SHOWTEXT 0x0040

// State bits for the BYTE fsState. A button added without TBSTATE_ENABLED is shown disabled, so
// zero is not the usual starting state.
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20

// It is -2 because -1 already means I_IMAGECALLBACK. In a 16-bit resource word it reads 0xFFFE and
// needs sign extension.
#define I_IMAGENONE (-2)

struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    // The padding brings the fields before dwData to 16 bytes (4 + 4 + 1 + 1 + 6), which keeps
    // dwData aligned for 64-bit values.
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString;  // text pointer, or an index into the toolbar's strings
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;

// dwMask bits that say which fields of TBBUTTONINFOW take part in a get or set. TBIF_BYINDEX names
// no field: it makes the message's wParam a button position instead of a command id.
#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_LPARAM 0x00000010
#define TBIF_COMMAND 0x00000020
#define TBIF_SIZE 0x00000040
#define TBIF_BYINDEX 0x80000000

struct TBBUTTONINFOW {
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    LPWSTR pszText;
    // Capacity of pszText in characters when text is being read.
    int cchText;
};
using TBBUTTONINFO = TBBUTTONINFOW;
using LPTBBUTTONINFOW = TBBUTTONINFOW*;
using LPTBBUTTONINFO = TBBUTTONINFOW*;

// Messages from WM_USER up are private to a window class, and the numbers are reused: WM_USER + 1
// is TB_ENABLEBUTTON for a toolbar but TBM_GETRANGEMIN for a trackbar. Send them only to a window
// of the right class.
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
// Converts a command id to a position. It is needed before messages that take a position, such as
// TB_GETBUTTON, TB_DELETEBUTTON and TB_GETITEMRECT; TB_GETRECT takes the command id itself.
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_AUTOSIZE (WM_USER + 33)
// Tells the toolbar the caller's sizeof(TBBUTTON) and belongs before the first button is added.
// CreateToolbarEx takes the same number as structSize.
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_GETRECT (WM_USER + 51)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_GETBUTTONINFOW (WM_USER + 63)
#define TB_SETBUTTONINFOW (WM_USER + 64)
#define TB_INSERTBUTTONW (WM_USER + 67)
#define TB_ADDBUTTONSW (WM_USER + 68)
#define TB_HITTEST (WM_USER + 69)
#define TB_GETBUTTONINFO TB_GETBUTTONINFOW
#define TB_SETBUTTONINFO TB_SETBUTTONINFOW
#define TB_INSERTBUTTON TB_INSERTBUTTONW
#define TB_ADDBUTTONS TB_ADDBUTTONSW

HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int bitmaps, HINSTANCE bitmapInstance, UINT_PTR bitmapId,
                     LPCTBBUTTON buttons, int buttonCount, int dxButton, int dyButton, int dxBitmap, int dyBitmap,
                     UINT structSize);

#define TBN_FIRST (0U - 700U)
#define TBN_DROPDOWN (TBN_FIRST - 10)
#define TBDDRET_DEFAULT 0

// iItem is the command id of the button, not its position. rcButton gives its rectangle, which a
// TBN_DROPDOWN handler can use to place a menu.
struct NMTOOLBARW {
    NMHDR hdr;
    int iItem;
    TBBUTTON tbButton;
    int cchText;
    LPWSTR pszText;
    RECT rcButton;
};
using NMTOOLBAR = NMTOOLBARW;
using LPNMTOOLBAR = NMTOOLBARW*;

// The handler changes the look by writing to the colour fields before it returns; nmcd describes
// what is being drawn.
struct NMTBCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    HBRUSH hbrMonoDither;
    HBRUSH hbrLines;
    HPEN hpenLines;
    COLORREF clrText;
    COLORREF clrMark;
    COLORREF clrTextHighlight;
    COLORREF clrBtnFace;
    COLORREF clrBtnHighlight;
    COLORREF clrHighlightHotTrack;
    RECT rcText;
    int nStringBkMode;
    int nHLStringBkMode;
};
using LPNMTBCUSTOMDRAW = NMTBCUSTOMDRAW*;

// ---- List view -------------------------------------------------------------------

#define WC_LISTVIEW u"SysListView32"

// The four views are numbers within LVS_TYPEMASK. LVS_LIST is 3, so testing only the LVS_REPORT
// bit would also match it; mask first, then compare.
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_ALIGNTOP 0x0000
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Not window styles: they travel by LVM_SETEXTENDEDLISTVIEWSTYLE. Passed as creation styles they
// would mean something else, since LVS_EX_CHECKBOXES has the value of LVS_SINGLESEL.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
// This and the next mask each cover a 4-bit number, not four flags: the overlay index in bits 8 to
// 11 and the state image index in bits 12 to 15.
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000
// The index is one-based and zero means no state image, so the first image is 0x1000 and the
// second 0x2000.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

// Negative widths are requests to measure: this one fits the item texts, the next one also takes
// the header text into account.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)

#define LVBKIF_SOURCE_NONE 0x00000000
#define LVBKIF_SOURCE_HBITMAP 0x00000001
#define LVBKIF_STYLE_TILE 0x00000010

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002

// A marker, not an address: compare pszText with it before reading any text through the pointer.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(-1))
#define I_IMAGECALLBACK (-1)

// Used for both reading and writing. mask selects the fields that count, stateMask selects the
// bits of state, and cchTextMax matters only when pszText is a buffer to be filled.
struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMW;
using LPLVITEMW = LVITEMW*;
using LPLVITEM = LVITEMW*;

// As with LVITEMW, only fields named in mask by LVCF_ bits count, so a width set without
// LVCF_WIDTH is ignored.
struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
using LVCOLUMN = LVCOLUMNW;
using LPLVCOLUMNW = LVCOLUMNW*;
using LPLVCOLUMN = LVCOLUMNW*;

// pt goes in, in client coordinates; the other fields come back, with flags holding LVHT_ bits and
// iItem -1 when no item was hit.
struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;

struct LVFINDINFOW {
    UINT flags;
    LPCWSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};
using LVFINDINFO = LVFINDINFOW;

struct LVBKIMAGEW {
    ULONG ulFlags;
    HBITMAP hbm;
    LPWSTR pszImage;
    UINT cchImageMax;
    int xOffsetPercent;
    int yOffsetPercent;
};
using LVBKIMAGE = LVBKIMAGEW;

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_SETBKIMAGEW (LVM_FIRST + 138)
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_FINDITEM LVM_FINDITEMW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_SETCOLUMN LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW
#define LVM_SETBKIMAGE LVM_SETBKIMAGEW

#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_KEYDOWN (LVN_FIRST - 55)

#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

// To find a real change of selection, compare the LVIS_SELECTED bit in uNewState and uOldState;
// other state changes arrive through the same notification.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

// Matches NMLISTVIEW field for field up to lParam, then adds the LVKF_ keys held down.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
using LPNMLVKEYDOWN = NMLVKEYDOWN*;

// clrText and clrTextBk are written by the handler. iSubItem has meaning only in stages that
// include CDDS_SUBITEM.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

// ---- Trackbar --------------------------------------------------------------------

#define TRACKBAR_CLASS u"msctls_trackbar32"

#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)

// Despite the prefix these are not toolbar messages. They are the codes a trackbar puts in the low
// word of wParam when it sends its parent WM_HSCROLL or WM_VSCROLL.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---- Up-down -----------------------------------------------------------------------

#define UPDOWN_CLASS u"msctls_updown32"

#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

// Limits of the messages that pack values into 16 bits, so -32767 to 32767. Wider ranges need
// UDM_SETRANGE32.
#define UD_MAXVAL 0x7fff
#define UD_MINVAL (-UD_MAXVAL)

#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)

#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

// Sent before the change is made: iPos is the current position and iDelta the proposed step, so 5
// and -1 lead to 4. A nonzero return from UDN_DELTAPOS refuses the step.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

// The upper limit comes before the lower one; swapping them reverses the direction of the arrows.
HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE instance,
                         HWND buddy, int upper, int lower, int pos);

// ---- Date-time picker ----------------------------------------------------------------

#define DATETIMEPICK_CLASS u"SysDateTimePick32"

#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
// 0x0009 contains the DTS_UPDOWN bit, so a time picker has up-down arrows. Test for the whole
// value, not for any overlap.
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

// The same base as LVM_FIRST, so 0x1001 is DTM_GETSYSTEMTIME here and LVM_SETBKCOLOR for a list
// view. The receiving class decides the meaning.
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATW (DTM_FIRST + 50)
#define DTM_SETFORMAT DTM_SETFORMATW

#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define DTN_FIRST (0U - 760U)
// Counts up from its base, unlike the other notification codes here: the result is -759 as a
// signed number.
#define DTN_DATETIMECHANGE (DTN_FIRST + 1)

// Look at dwFlags first: st holds a date only for GDT_VALID, while GDT_NONE means the user cleared
// the box of a DTS_SHOWNONE picker.
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;

// ---- Message helpers ---------------------------------------------------------------------

inline int ListView_GetItemCount(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)); }
inline int ListView_InsertItem(HWND hwnd, const LVITEMW* item) {
    return static_cast<int>(SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_SetItem(HWND hwnd, const LVITEMW* item) {
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
// The caller fills in mask, iItem and iSubItem first, plus pszText and cchTextMax if text is
// wanted.
inline BOOL ListView_GetItem(HWND hwnd, LVITEMW* item) {
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_DeleteItem(HWND hwnd, int i) { return static_cast<BOOL>(SendMessageW(hwnd, LVM_DELETEITEM, i, 0)); }
inline BOOL ListView_DeleteAllItems(HWND hwnd) {
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0));
}
// The search begins after start, so -1 includes item 0. Passing each result back in as start walks
// all matches until -1 is returned.
inline int ListView_GetNextItem(HWND hwnd, int start, UINT flags) {
    return static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}
inline int ListView_InsertColumn(HWND hwnd, int i, const LVCOLUMNW* col) {
    return static_cast<int>(SendMessageW(hwnd, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(col)));
}
inline BOOL ListView_DeleteColumn(HWND hwnd, int i) {
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_DELETECOLUMN, i, 0));
}
// MAKELPARAM keeps only the low 16 bits, so LVSCW_AUTOSIZE travels as 0xFFFF and the receiver has
// to sign-extend it.
inline BOOL ListView_SetColumnWidth(HWND hwnd, int i, int cx) {
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(cx, 0)));
}
inline int ListView_GetColumnWidth(HWND hwnd, int i) {
    return static_cast<int>(SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, i, 0));
}
// Only bits in mask change: state 0 with mask LVIS_SELECTED deselects and leaves the focus alone.
// The index goes in wParam, so item.iItem is not needed.
inline void ListView_SetItemState(HWND hwnd, int i, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}
inline UINT ListView_GetItemState(HWND hwnd, int i, UINT mask) {
    return static_cast<UINT>(SendMessageW(hwnd, LVM_GETITEMSTATE, i, mask));
}
inline void ListView_SetItemText(HWND hwnd, int i, int sub, LPCWSTR text) {
    LVITEMW item{};
    item.iSubItem = sub;
    // The cast is needed only because LVITEMW uses one pointer for reading and writing.
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(hwnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}
inline void ListView_GetItemText(HWND hwnd, int i, int sub, LPWSTR text, int max) {
    LVITEMW item{};
    item.iSubItem = sub;
    item.pszText = text;
    // Counted in characters, terminator included; longer text is cut to fit.
    item.cchTextMax = max;
    SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}
inline BOOL ListView_EnsureVisible(HWND hwnd, int i, BOOL partial) {
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_ENSUREVISIBLE, i, partial));
}
// Returns the list that was set before for the same LVSIL_ slot, so a caller that owns it can
// still destroy it.
inline HIMAGELIST ListView_SetImageList(HWND hwnd, HIMAGELIST list, int which) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessageW(hwnd, LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(list)));
}
// The zero wParam means no mask, so style replaces the whole set. To add one style, combine it
// with the result of ListView_GetExtendedListViewStyle.
inline DWORD ListView_SetExtendedListViewStyle(HWND hwnd, DWORD style) {
    return static_cast<DWORD>(SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
}
inline DWORD ListView_GetExtendedListViewStyle(HWND hwnd) {
    return static_cast<DWORD>(SendMessageW(hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}
inline BOOL ListView_GetCheckState(HWND hwnd, int i) {
    // Image 2 is the ticked box: 0x2000 >> 12 is 2, minus 1 gives 1. Image 1 gives 0, and no image
    // wraps to 0xFFFFFFFF, so both count as unchecked.
    return ((ListView_GetItemState(hwnd, i, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}
inline void ListView_SetCheckState(HWND hwnd, int i, BOOL check) {
    // The mask limits the change to the state image, so selection and focus survive.
    ListView_SetItemState(hwnd, i, INDEXTOSTATEIMAGEMASK(check ? 2u : 1u), LVIS_STATEIMAGEMASK);
}
inline BOOL ListView_GetItemRect(HWND hwnd, int i, RECT* rect, int code) {
    if (rect) {
        // The LVIR_ code travels in the left field of the same rectangle that receives the answer,
        // so whatever the caller had there is overwritten.
        rect->left = code;
    }
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(rect)));
}
inline int ListView_HitTest(HWND hwnd, LVHITTESTINFO* info) {
    return static_cast<int>(SendMessageW(hwnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
// The application value goes in wParam and the function in lParam. The function receives the
// lParam values of two items, not their indexes, followed by param.
inline BOOL ListView_SortItems(HWND hwnd, PFNLVCOMPARE compare, LPARAM param) {
    return static_cast<BOOL>(
        SendMessageW(hwnd, LVM_SORTITEMS, static_cast<WPARAM>(param), reinterpret_cast<LPARAM>(compare)));
}
inline BOOL ListView_SetBkImage(HWND hwnd, const LVBKIMAGEW* image) {
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(image)));
}
inline int ListView_GetSelectedCount(HWND hwnd) {
    return static_cast<int>(SendMessageW(hwnd, LVM_GETSELECTEDCOUNT, 0, 0));
}
// Returns a GDT_ code; GDT_ERROR comes back as 0xFFFFFFFF because the result is unsigned. Use st
// only after GDT_VALID.
inline DWORD DateTime_GetSystemtime(HWND hwnd, SYSTEMTIME* st) {
    return static_cast<DWORD>(SendMessageW(hwnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(st)));
}
// flag is GDT_VALID to set the date in st, or GDT_NONE to clear a picker created with
// DTS_SHOWNONE.
inline BOOL DateTime_SetSystemtime(HWND hwnd, DWORD flag, const SYSTEMTIME* st) {
    return static_cast<BOOL>(SendMessageW(hwnd, DTM_SETSYSTEMTIME, flag, reinterpret_cast<LPARAM>(st)));
}
