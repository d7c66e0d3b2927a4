// MessageBox: a modal dialog with the text and the buttons the type asks for.
#include "CTemplateWriter.h"
#include "DialogState.h"

using jux::dialogs::CTemplateWriter;

namespace {

struct Button {
    int id;
    const char16_t* text;
};

// The order is the order on screen and the one the default button index counts in. MessageBoxW
// builds the box from this list and MessageBoxProc checks clicks against it, so both must get the
// same type.
std::vector<Button> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
        case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
        default: return {{IDOK, u"OK"}};
    }
}

constexpr int kTextId = 0xFFFF;

INT_PTR MessageBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // The type arrives as the creation parameter and is kept in the window for the WM_COMMAND
        // that comes later.
        SetWindowLongPtrW(dialog, DWL_USER, lParam);
        const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        // TRUE says that wParam is a window handle, not a direction. The low word of DM_GETDEFID's
        // answer is the button's id.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, LOWORD(def))), TRUE);
        // FALSE keeps the dialog manager from moving the focus away from the default button.
        return FALSE;
    }
    if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) {
        return FALSE;
    }
    const auto type = static_cast<UINT>(GetWindowLongPtrW(dialog, DWL_USER));
    const int id = LOWORD(wParam);
    // An id without a button does not end the box: Escape sends IDCANCEL, which a Yes/No box does
    // not list.
    for (const Button& b : ButtonsOf(type)) {
        if (b.id == id) {
            EndDialog(dialog, id);
            return TRUE;
        }
    }
    // Escape: a box without Cancel closes only when its one button is OK.
    if (id == IDCANCEL && (type & MB_TYPEMASK) == MB_OK) {
        EndDialog(dialog, IDOK);
    }
    return TRUE;
}

}  // namespace

// Measures the text first, since the heights of the box and the position of the buttons follow
// from it, then builds a template in memory and runs it. Returns the id of the button that closed
// the box.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const std::vector<Button> buttons = ButtonsOf(type);
    const std::u16string body = text ? text : u"";
    const std::u16string title = caption ? caption : u"Error";

    // Lay out in dialog units of the system font.
    int baseX = 0;
    int baseY = 0;
    jux::dialogs::FontBaseUnits(nullptr, &baseX, &baseY);
    const int screenDlu = GetSystemMetrics(SM_CXSCREEN) * 4 / std::max(baseX, 1);
    // With baseX 8, a 480 pixel screen is 240 units and gives 224, cut to 200; a 320 pixel screen
    // gives 144.
    const short width = static_cast<short>(std::clamp(screenDlu - 16, 100, 200));
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Margins of 7 units on both sides: (200 - 14) * 8 / 4 = 372 pixels.
    RECT r{0, 0, (width - 14) * baseX / 4, 0};
    // DT_CALCRECT draws nothing; it sets r.bottom to the height of the wrapped text.
    DrawTextW(dc, body.c_str(), static_cast<int>(body.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Rounded up so that the last line is not cut: 51 pixels at baseY 16 are 25.5 units and become
    // 26.
    const short textHeight = static_cast<short>(std::clamp<int>((r.bottom * 8 + baseY - 1) / std::max(baseY, 1), 8, 300));

    const short top = 7;
    // Caption, text and buttons from top to bottom: a text of 26 units puts the buttons at 7 + 12
    // + 26 + 8 = 53.
    const short buttonsY = static_cast<short>(top + 12 + textHeight + 8);
    CTemplateWriter t(WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 0, 0, width,
                      static_cast<short>(buttonsY + 14 + 7), title);
    t.AddItem(u"STATIC", title, kTextId - 1, WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 7, top,
              static_cast<short>(width - 14), 10);
    t.AddItem(u"STATIC", body, kTextId, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 7, static_cast<short>(top + 12),
              static_cast<short>(width - 14), textHeight);
    const int defIndex = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : 0;
    const short bw = 40;
    const short gap = 4;
    const auto count = static_cast<short>(buttons.size());
    // Centres the row: three buttons take 3 * 40 + 2 * 4 = 128 units, which leaves 36 on the left
    // of a box 200 wide.
    short x = static_cast<short>((width - (count * bw + (count - 1) * gap)) / 2);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The group starts at the first button, so the arrow keys move among the buttons.
        const DWORD style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                            (static_cast<int>(i) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        t.AddItem(u"BUTTON", buttons[i].text, static_cast<WORD>(buttons[i].id), style, x, buttonsY, bw, 14);
        x = static_cast<short>(x + bw + gap);
    }
    const INT_PTR result = DialogBoxIndirectParamW(nullptr, t.Data(), owner, MessageBoxProc, static_cast<LPARAM>(type));
    return static_cast<int>(result);
}
