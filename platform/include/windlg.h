// Resources, dialogs, the standard controls, menus and message boxes of the
// device API (library jux_controls). Text is UTF-16; the plain names forward
// to the W calls.
#pragma once

#include "wingdi.h"
#include "winuser.h"

// ---- Resources -------------------------------------------------------------

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#endif

// Each type is a small integer packed into an LPCWSTR by MAKEINTRESOURCE, so it fits the same
// parameter as a textual type name. Such a value is no address: compare it as an integer and do
// not read text through it.
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_BITMAP MAKEINTRESOURCE(2)

// These select what LoadImageW loads, and so what its plain HANDLE result must be cast to: HBITMAP
// for IMAGE_BITMAP, HICON for IMAGE_ICON.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x0000
#define LR_DEFAULTSIZE 0x0040

// The calls chain: FindResourceW gives an HRSRC, LoadResource turns that into an HGLOBAL, and
// LockResource turns that into the address of the bytes. SizeofResource takes the HRSRC from the
// first step, so keep it until the size has been read.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
// maxCount 0: *(LPCWSTR*)buffer gets the read-only text (not terminated).
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int maxCount);
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);

// Being inline functions and not macros, the plain names follow C++ scope rules: a class can have
// its own member called LoadString without the preprocessor rewriting it.
inline HRSRC FindResource(HMODULE m, LPCWSTR name, LPCWSTR type) { return FindResourceW(m, name, type); }
inline int LoadString(HINSTANCE i, UINT id, LPWSTR buffer, int max) { return LoadStringW(i, id, buffer, max); }
inline HMENU LoadMenu(HINSTANCE i, LPCWSTR name) { return LoadMenuW(i, name); }
inline HACCEL LoadAccelerators(HINSTANCE i, LPCWSTR name) { return LoadAcceleratorsW(i, name); }
inline HICON LoadIcon(HINSTANCE i, LPCWSTR name) { return LoadIconW(i, name); }
inline HANDLE LoadImage(HINSTANCE i, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    return LoadImageW(i, name, type, cx, cy, flags);
}
inline HBITMAP LoadBitmap(HINSTANCE i, LPCWSTR name) { return LoadBitmapW(i, name); }

// ---- Dialog templates (in memory, WORD-aligned, items DWORD-aligned) -------

#pragma pack(push, 2)
struct DLGTEMPLATE {
    // With 2-byte packing the fixed part is 4 + 4 + 2 + 4 * 2 = 18 bytes. Natural alignment would
    // pad it to 20, and the menu field that follows would then be read two bytes too late.
    DWORD style;
    DWORD dwExtendedStyle;
    // Number of DLGITEMTEMPLATE records that follow the header. It must match the data, since
    // nothing else marks the end of the items.
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
    // then: menu, class, title (each 0x0000, 0xFFFF + WORD, or a terminated
    // string), and with DS_SETFONT the point size and the face name
};
// Also 18 bytes under this packing (4 + 4 + 4 * 2 + 2). Because the texts after it vary in length,
// round up before the next item: data that ends at offset 50 puts the next item at 52.
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    // Only 16 bits wide, so an id of -1, common for labels, is stored as 0xFFFF and reads back as
    // 65535.
    WORD id;
    // then: class, title, WORD count of creation bytes and the bytes
};
#pragma pack(pop)
using LPCDLGTEMPLATE = const DLGTEMPLATE*;
using LPDLGTEMPLATE = DLGTEMPLATE*;

// Pointer-wide result: colour messages return a brush through it.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#define DS_ABSALIGN 0x01L
// Must agree with the template's data: it alone tells whether a point size and face name sit
// between the title and the first item. A wrong bit shifts the reading of everything after the
// title.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L

// These occupy WM_USER + 0 to WM_USER + 2, so a dialog's private messages have to start above that
// range.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// A dialog with WS_VSCROLL fits its scroll bar to its controls again.
#define DM_RESETSCROLL (WM_USER + 2)
// Found in the high word of the DM_GETDEFID result when there is a default button, with the id in
// the low word: id 1 gives 0x534B0001.
#define DC_HASDEFID 0x534B

#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2

// The CreateDialog calls are modeless: they return the window at once, and the caller's own
// message loop must serve it. The last argument reaches the procedure as the lParam of
// WM_INITDIALOG.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param);
// The DialogBox calls are modal: they return only after the dialog has ended, with the value given
// to EndDialog. As -1 also reports a failed creation, avoid it as a dialog's own result.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param);
// For modal dialogs only; a modeless one is closed with DestroyWindow.
BOOL EndDialog(HWND dialog, INT_PTR result);
// For window procedures of private dialog classes. A DLGPROC must not call it, because it calls
// the DLGPROC in turn; that procedure returns FALSE to get the default handling.
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Converts dialog units to pixels in place: horizontal values are quarters of the font's base
// width, vertical ones eighths of its base height. With an 8 by 16 base, 40 units across become 80
// pixels and 14 down become 28.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A result of 0 is ambiguous: translated tells a field holding "0" from one that is not a number.
// With isSigned TRUE, cast the result to int, as -5 comes back as 4294967291.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Works on the whole id range from firstId to lastId, so the buttons of one group need consecutive
// ids with no foreign radio button between them.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

inline HWND CreateDialogParam(HINSTANCE i, LPCWSTR n, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogParamW(i, n, p, f, l);
}
inline HWND CreateDialog(HINSTANCE i, LPCWSTR n, HWND p, DLGPROC f) { return CreateDialogParamW(i, n, p, f, 0); }
inline HWND CreateDialogIndirectParam(HINSTANCE i, LPCDLGTEMPLATE t, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogIndirectParamW(i, t, p, f, l);
}
inline INT_PTR DialogBoxParam(HINSTANCE i, LPCWSTR n, HWND p, DLGPROC f, LPARAM l) {
    return DialogBoxParamW(i, n, p, f, l);
}
inline INT_PTR DialogBox(HINSTANCE i, LPCWSTR n, HWND p, DLGPROC f) { return DialogBoxParamW(i, n, p, f, 0); }
inline INT_PTR DialogBoxIndirectParam(HINSTANCE i, LPCDLGTEMPLATE t, HWND p, DLGPROC f, LPARAM l) {
    return DialogBoxIndirectParamW(i, t, p, f, l);
}
inline LRESULT DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefDlgProcW(h, m, w, l); }
// SetDlgItemText, GetDlgItemText and SendDlgItemMessage: plain names in winuser.h.

// ---- Message boxes ---------------------------------------------------------

#define MB_OKCANCEL 0x00000001L
// The button sets are numbers, not bits: 1 | 2 gives 3, which is MB_YESNOCANCEL. Compare (type &
// MB_TYPEMASK) for equality; testing type & MB_YESNO would also accept MB_RETRYCANCEL, since 5 & 4
// is 4.
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
// Aliases share the value of the name they stand for, so a switch that lists both names does not
// compile.
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
// Each mask isolates one hex digit. For type 0x124, MB_TYPEMASK gives 4 (MB_YESNO), this one gives
// 0x20 and MB_DEFMASK gives 0x100 (MB_DEFBUTTON2).
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxW(owner, text, caption, type);
}

// ---- Owner drawing ---------------------------------------------------------

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// Check CtlType before using hwndItem, which is a window only for controls. For an empty list
// itemID is 0xFFFFFFFF, so test it before fetching an item's text.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;  // for ODT_MENU: the menu (HMENU)
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// Travels both ways: the receiver of WM_MEASUREITEM writes the width and height into it. It
// carries no window handle, so controls have to be told apart by CtlID.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Stands first in larger notification structures, so an lParam can be read as NMHDR* and, once
// code is known, cast to the full type. Keep it the first member of new ones.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

// ---- Buttons ----------------------------------------------------------------

#define BS_PUSHBUTTON 0x00000000L
// The kinds up to BS_OWNERDRAW are numbers in the low four bits; compare (style & BS_TYPEMASK) for
// equality. BS_GROUPBOX (7) contains the bits of 1, 2 and 4.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// Equals BS_LEFT | BS_RIGHT, just as BS_VCENTER equals BS_TOP | BS_BOTTOM. Testing the BS_LEFT bit
// alone therefore also matches centred text.
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

// The check state is a number in the low two bits; pushed and focus are separate bits. BM_GETSTATE
// can return them together: 0x0009 is checked with focus.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

// Arrives in the high word of WM_COMMAND's wParam. A menu choice has 0 there too, so use lParam to
// tell them apart: it holds the control's window, or 0 for a menu.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---- Statics ------------------------------------------------------------------

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BITMAP 0x0000000EL
#define SS_TYPEMASK 0x0000001FL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

#define STN_CLICKED 0
#define STN_DBLCLK 1

// ---- Edits ---------------------------------------------------------------------

#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
// The message has no size argument: store the buffer's capacity in characters in its first WORD
// before sending. The copied line gets no terminating zero, so use the returned length.
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
// Setting the edit's text from within this handler raises the notification again, so such a
// handler needs a guard against recursion.
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---- List boxes ------------------------------------------------------------------

#define LBS_NOTIFY 0x0001L
// Sorting decides where LB_ADDSTRING places an item, so use the index it returns. LB_INSERTSTRING
// keeps the position asked for, even in a sorted list.
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_HASSTRINGS 0x0040L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_OKAY 0
// LB_GETCURSEL also returns this when nothing is selected; check for it before using the result as
// an index.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
// Takes no buffer size. Ask LB_GETTEXTLEN first and add one for the terminating zero: a text of 5
// characters needs room for 6.
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
// Matches the start of an item's text, while LB_FINDSTRINGEXACT compares all of it: "ab" finds
// "abc" only here. The search starts after the item given in wParam, and -1 covers the list from
// the top.
#define LB_FINDSTRING 0x018F
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ITEMFROMPOINT 0x01A9

// Read from the high word of wParam this is 65534, not -2; cast that word to short before
// comparing.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- Combo boxes ---------------------------------------------------------------------

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// The three kinds are numbers, and this one has the bits of both others (1 | 2 = 3). Compare
// (style & 3) for equality.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
// Changing the selection by message does not send CBN_SELCHANGE, so the sender must do itself
// whatever that handler would do. An index of -1 clears the selection.
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_FINDSTRINGEXACT 0x0158
#define CB_GETDROPPEDSTATE 0x0157

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Scroll bar controls ----------------------------------------------------------------

#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// ---- Menus ----------------------------------------------------------------------------------

#define MF_INSERT 0x00000000L
// Several values have two meanings, settled by the call they are used in: 0x80 is also MF_HILITE
// and MF_END, 0x100 also MF_OWNERDRAW, 0x200 also MFT_RADIOCHECK and 0x1000 also MF_DEFAULT.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
// Being 0, this is what a call assumes when neither flag is given: a position passed without
// MF_BYPOSITION is taken as a command id.
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_END 0x00000080L  // last item of a level in a menu template

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RADIOCHECK 0x00000200L
// Combines MF_GRAYED and MF_DISABLED (1 | 2), and MFS_DISABLED is the same value, so the MFS names
// cannot express disabled but not grayed.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_DEFAULT MF_DEFAULT

// The fMask bits choose which members of MENUITEMINFOW a call reads or fills. MIIM_TYPE covers
// fType, dwTypeData and cch together.
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020

struct MENUITEMINFOW {
    // Set to sizeof(MENUITEMINFOW) before the structure is passed to a call.
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    // When text is fetched this is the buffer's capacity going in and the text's length coming
    // out, so set it again before each call in a loop.
    UINT cch;
};
using MENUITEMINFO = MENUITEMINFOW;
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;

#define TPM_LEFTBUTTON 0x0000L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
// Makes the tracking call return the chosen item's id instead of success, with 0 for no choice. An
// item with id 0 could not be told from a cancelled menu.
#define TPM_RETURNCMD 0x0100L

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the submenus as well, so do not destroy an attached popup separately.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// With MF_POPUP, idOrPopup carries the submenu's HMENU, which is why it is pointer-wide; otherwise
// it is the command id.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR item);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR item);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR item);
// Destroys the popup an item opens, while RemoveMenu only detaches it and leaves it for the caller
// to reuse or destroy.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// For an item that opens a submenu, the low byte holds the flags and the next byte the submenu's
// item count: 0x0310 is MF_POPUP with 3 items.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
HMENU LoadMenuIndirectW(const void* menuTemplate);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
BOOL EndMenu();

inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCWSTR t) { return AppendMenuW(m, f, id, t); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t) { return InsertMenuW(m, p, f, id, t); }
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t) { return ModifyMenuW(m, p, f, id, t); }
inline int GetMenuString(HMENU m, UINT i, LPWSTR b, int n, UINT f) { return GetMenuStringW(m, i, b, n, f); }
inline BOOL GetMenuItemInfo(HMENU m, UINT i, BOOL p, LPMENUITEMINFOW info) { return GetMenuItemInfoW(m, i, p, info); }
inline BOOL SetMenuItemInfo(HMENU m, UINT i, BOOL p, LPCMENUITEMINFOW info) { return SetMenuItemInfoW(m, i, p, info); }
inline BOOL InsertMenuItem(HMENU m, UINT i, BOOL p, LPCMENUITEMINFOW info) { return InsertMenuItemW(m, i, p, info); }
inline HMENU LoadMenuIndirect(const void* t) { return LoadMenuIndirectW(t); }

