/*
 * Keeps the buttons in one vector and answers the Win32 toolbar messages on them. Proc is the way
 * in: messages that alter content or sizes end in Layout, which gives each button its rectangle,
 * and painting, hit testing and the rectangle queries then read those rectangles, so a change has
 * to be laid out before it shows. A press is carried in m_pressed from button down to button up,
 * which posts WM_COMMAND to the parent. CreateToolbarEx sends the same messages from outside to
 * build a filled toolbar.
 */
#include "CToolbar.h"

#include <algorithm>

namespace jux::controls {

namespace {
constexpr int kPad = 3;
constexpr int kSepWidth = 6;
}  // namespace

CToolbar::CToolbar(HWND hwnd) : CControl(hwnd), m_bitmapCx(Scale(16)), m_bitmapCy(Scale(16)) {}

CToolbar::Button CToolbar::FromTb(const TBBUTTON& tb) {
    Button b;
    b.image = tb.iBitmap;
    b.command = tb.idCommand;
    b.state = tb.fsState;
    b.style = tb.fsStyle;
    b.data = tb.dwData;
    // Small values index strings the toolbar does not keep: no text.
    if (static_cast<uintptr_t>(tb.iString) > 0xFFFF) {
        b.text = TextOf(reinterpret_cast<LPCWSTR>(tb.iString));
    }
    return b;
}

// The text pointer is lent, not copied: it points into the button's own string and holds only
// until that text changes or the button is moved or removed. A button without text gives -1.
void CToolbar::ToTb(const Button& b, TBBUTTON* tb) const {
    *tb = TBBUTTON{};
    tb->iBitmap = b.image;
    tb->idCommand = b.command;
    tb->fsState = b.state;
    tb->fsStyle = b.style;
    tb->dwData = b.data;
    tb->iString = b.text.empty() ? -1 : reinterpret_cast<INT_PTR>(b.text.c_str());
}

int CToolbar::IndexOf(int command) const {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].command == command) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// With TBIF_BYINDEX wParam is a position, checked against the count; otherwise it is a command to
// look up. Either way -1 means no such button. GetInfo and SetInfo refuse negative indexes and
// check nothing else, so the upper bound rests on this method.
int CToolbar::IndexFor(WPARAM wParam, DWORD mask) const {
    if (mask & TBIF_BYINDEX) {
        return wParam < m_buttons.size() ? static_cast<int>(wParam) : -1;
    }
    return IndexOf(static_cast<int>(wParam));
}

// An index out of range appends, so -1 means the end. The button has no computed rectangle until
// the caller runs Layout, which lets TB_ADDBUTTONSW insert many and lay out once.
bool CToolbar::Insert(int index, const TBBUTTON* tb) {
    if (!tb) {
        return false;
    }
    if (index < 0 || index > static_cast<int>(m_buttons.size())) {
        index = static_cast<int>(m_buttons.size());
    }
    m_buttons.insert(m_buttons.begin() + index, FromTb(*tb));
    return true;
}

LRESULT CToolbar::GetInfo(int index, TBBUTTONINFOW* info) const {
    if (!info || index < 0) {
        return -1;
    }
    const Button& b = m_buttons[static_cast<size_t>(index)];
    if (info->dwMask & TBIF_COMMAND) info->idCommand = b.command;
    if (info->dwMask & TBIF_IMAGE) info->iImage = b.image;
    if (info->dwMask & TBIF_STATE) info->fsState = b.state;
    if (info->dwMask & TBIF_STYLE) info->fsStyle = b.style;
    if (info->dwMask & TBIF_LPARAM) info->lParam = b.data;
    // The width comes from the last Layout, not from a width set by the caller, so a hidden button
    // reports 0.
    if (info->dwMask & TBIF_SIZE) info->cx = static_cast<WORD>(b.rect.right - b.rect.left);
    if ((info->dwMask & TBIF_TEXT) && info->pszText) {
        CopyOut(b.text, info->pszText, info->cchText);
    }
    return index;
}

bool CToolbar::SetInfo(int index, const TBBUTTONINFOW* info) {
    if (!info || index < 0) {
        return false;
    }
    Button& b = m_buttons[static_cast<size_t>(index)];
    if (info->dwMask & TBIF_COMMAND) b.command = info->idCommand;
    if (info->dwMask & TBIF_IMAGE) b.image = info->iImage;
    if (info->dwMask & TBIF_STATE) b.state = info->fsState;
    if (info->dwMask & TBIF_STYLE) b.style = info->fsStyle;
    if (info->dwMask & TBIF_LPARAM) b.data = info->lParam;
    // A width above 0 wins over measuring in ContentWidth; 0 goes back to the measured width.
    if (info->dwMask & TBIF_SIZE) b.cx = info->cx;
    if (info->dwMask & TBIF_TEXT) b.text = TextOf(info->pszText);
    Layout();
    return true;
}

bool CToolbar::SetStateBit(WPARAM command, BYTE bit, bool on) {
    int i = IndexOf(static_cast<int>(command));
    if (i < 0) {
        return false;
    }
    BYTE& s = m_buttons[static_cast<size_t>(i)].state;
    s = static_cast<BYTE>(on ? (s | bit) : (s & ~bit));
    // Hiding or showing a button moves those after it, so the row is laid out again. The other
    // bits change only the look.
    if (bit == TBSTATE_HIDDEN) {
        Layout();
    } else {
        Redraw();
    }
    return true;
}

// One height serves the whole toolbar, whether or not a given button has text. With a 16 high
// picture, 13 high text and a pad of 3, list style (text beside the picture) gives 16 + 6 = 22,
// and text below the picture gives 16 + 13 + 6 = 35.
int CToolbar::ButtonHeight() const {
    int textH = TextHeight();
    bool list = Style() & TBSTYLE_LIST;
    int h = list ? std::max(m_bitmapCy, textH) : m_bitmapCy + textH;
    // A set button size is the least a button gets; its content may ask for more.
    return std::max(m_buttonCy, h + 2 * Scale(kPad));
}

// The first rule that fits decides: a separator has a fixed width, then a set width counts, and
// only then is the content measured. For a 16 wide picture, 40 wide text and a pad of 3, list
// style gives 16 + 3 + 40 + 6 = 65; otherwise the wider of the two counts, 40 + 6 = 46.
int CToolbar::ContentWidth(const Button& b) const {
    if (b.style & BTNS_SEP) {
        return Scale(kSepWidth);
    }
    if (b.cx > 0) {
        return b.cx;
    }
    int textW = 0;
    if (!b.text.empty()) {
        HDC dc = GetDC(Hwnd());
        // Text has to be measured in the font it is drawn with. The old font goes back in before
        // the DC is released.
        HGDIOBJ old = SelectObject(dc, Font());
        SIZE sz{};
        GetTextExtentPoint32W(dc, b.text.c_str(), static_cast<int>(b.text.size()), &sz);
        SelectObject(dc, old);
        ReleaseDC(Hwnd(), dc);
        textW = sz.cx;
    }
    bool hasImage = b.image != I_IMAGENONE && m_images;
    int w;
    if (Style() & TBSTYLE_LIST) {
        w = (hasImage ? m_bitmapCx : 0) + (textW ? textW + (hasImage ? Scale(kPad) : 0) : 0);
    } else {
        w = std::max(hasImage ? m_bitmapCx : 0, textW);
    }
    w += 2 * Scale(kPad);
    // An autosize button may be narrower than the set button width; for the others that width is
    // the minimum.
    return (b.style & BTNS_AUTOSIZE) ? w : std::max(w, m_buttonCx);
}

// Places the buttons left to right in vector order. It has to run after any change to text, style,
// images, sizes or the hidden bit, since nothing else computes the rectangles.
void CToolbar::Layout() {
    RECT client;
    GetClientRect(Hwnd(), &client);
    int h = ButtonHeight();
    int x = 0, y = 0;
    bool wrap = Style() & TBSTYLE_WRAPABLE;
    for (Button& b : m_buttons) {
        if (b.state & TBSTATE_HIDDEN) {
            // The empty rectangle keeps HitTest from ever finding a hidden button, as PtInRect is
            // false for it.
            b.rect = RECT{};
            continue;
        }
        int w = ContentWidth(b);
        // In a client 100 wide, buttons of 40 sit at 0 and 40; the third would end at 120, so it
        // starts the next row. The test x > 0 keeps a button wider than the client on its row,
        // instead of leaving an empty row above it.
        if (wrap && x > 0 && x + w > client.right) {
            x = 0;
            y += h;
        }
        b.rect = RECT{x, y, x + w, y + h};
        x += w;
    }
    Redraw();
}

// Stretches the toolbar over the parent's width at its top or bottom edge. With CCS_NOPARENTALIGN
// or CCS_NORESIZE the window keeps its place and size, and only the buttons are laid out.
void CToolbar::AlignToParent() {
    DWORD style = Style();
    HWND parent = GetParent(Hwnd());
    if (!parent || (style & (CCS_NOPARENTALIGN | CCS_NORESIZE))) {
        Layout();
        return;
    }
    RECT pc;
    GetClientRect(parent, &pc);
    int h = ButtonHeight() + ((style & CCS_NODIVIDER) ? 0 : Scale(2));
    // CCS_BOTTOM is made of two bits, CCS_TOP and CCS_NOMOVEY, so the whole value is compared; a
    // plain bit test would also take a top toolbar for a bottom one.
    int y = ((style & CCS_BOTTOM) == CCS_BOTTOM) ? pc.bottom - h : 0;
    SetWindowPos(Hwnd(), nullptr, 0, y, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_SIZE arrives only if the size really changed, so the buttons are laid out here in any
    // case.
    Layout();
}

int CToolbar::HitTest(POINT pt) const {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (PtInRect(&m_buttons[i].rect, pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Draws one button, asking the parent before and after when `custom` is set. The parent gets a
// pointer to the header at the start of cd, through which it can reach the whole structure. Its
// first answer decides whether the default drawing runs and whether the second notification is
// sent, and the two are independent: a skipped button can still get its post-paint call.
void CToolbar::DrawButton(HDC dc, const Button& b, int index, bool custom) {
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = b.rect;
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(b.command);
    cd.nmcd.lItemlParam = static_cast<LPARAM>(b.data);
    UINT st = 0;
    if (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) st |= CDIS_SELECTED;
    if (b.state & TBSTATE_CHECKED) st |= CDIS_CHECKED;
    if (!(b.state & TBSTATE_ENABLED)) st |= CDIS_DISABLED;
    cd.nmcd.uItemState = st;
    LRESULT answer = CDRF_DODEFAULT;
    if (custom) {
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        answer = Notify(NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
    if (!(answer & CDRF_SKIPDEFAULT) && !(b.style & BTNS_SEP)) {
        RECT r = b.rect;
        if (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) {
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        }
        bool hasImage = b.image != I_IMAGENONE && m_images;
        int pad = Scale(kPad);
        bool list = Style() & TBSTYLE_LIST;
        int imgX = list ? r.left + pad : (r.left + r.right - m_bitmapCx) / 2;
        int imgY = list ? (r.top + r.bottom - m_bitmapCy) / 2 : r.top + pad;
        if (hasImage) {
            ImageList_Draw(m_images, b.image, dc, imgX, imgY, ILD_TRANSPARENT);
        }
        if (!b.text.empty()) {
            RECT t = r;
            UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
            if (list) {
                // Beside a picture the text starts one pad after it and runs left-aligned; without
                // a picture it is centred between the pads.
                t.left = hasImage ? imgX + m_bitmapCx + pad : r.left + pad;
                t.right -= pad;
                fmt |= hasImage ? DT_LEFT : DT_CENTER;
            } else {
                t.top = hasImage ? imgY + m_bitmapCy : r.top;
                fmt |= DT_CENTER;
            }
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor((b.state & TBSTATE_ENABLED) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            DrawTextW(dc, b.text.c_str(), static_cast<int>(b.text.size()), &t, fmt);
        }
    }
    if (custom && (answer & CDRF_NOTIFYPOSTPAINT)) {
        cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        Notify(NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
    (void)index;
}

void CToolbar::Paint(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    // The answer for the whole toolbar sets what follows: CDRF_SKIPDEFAULT leaves just the filled
    // background, CDRF_NOTIFYITEMDRAW makes DrawButton notify for each visible button, and
    // CDRF_NOTIFYPOSTPAINT asks for a last call once they are drawn.
    m_itemDraw = static_cast<DWORD>(Notify(NM_CUSTOMDRAW, &cd.nmcd.hdr));
    if (m_itemDraw & CDRF_SKIPDEFAULT) {
        return;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (!(m_buttons[i].state & TBSTATE_HIDDEN)) {
            DrawButton(dc, m_buttons[i], static_cast<int>(i), m_itemDraw & CDRF_NOTIFYITEMDRAW);
        }
    }
    if (m_itemDraw & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        Notify(NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
}

void CToolbar::OnButtonUp(POINT pt) {
    int i = m_pressed;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once and that handler would otherwise treat the press as cancelled.
    m_pressed = -1;
    if (GetCapture() == Hwnd()) {
        ReleaseCapture();
    }
    if (i < 0 || i >= static_cast<int>(m_buttons.size())) {
        return;
    }
    Button& b = m_buttons[static_cast<size_t>(i)];
    b.state = static_cast<BYTE>(b.state & ~TBSTATE_PRESSED);
    Redraw();
    // Letting go outside the button cancels the press: no check change and no command.
    if (!PtInRect(&b.rect, pt)) {
        return;
    }
    if (b.style & BTNS_CHECK) {
        // A group button that is already checked stays checked when tapped again; a check button
        // outside a group toggles.
        if ((b.style & BTNS_GROUP) && !(b.state & TBSTATE_CHECKED)) {
            for (Button& o : m_buttons) {
                if ((o.style & BTNS_GROUP) && (o.style & BTNS_CHECK)) o.state &= static_cast<BYTE>(~TBSTATE_CHECKED);
            }
            b.state |= TBSTATE_CHECKED;
        } else if (!(b.style & BTNS_GROUP)) {
            b.state ^= TBSTATE_CHECKED;
        }
    }
    HWND parent = Parent();
    if (parent) {
        // Posted, not sent, so the parent's handler runs after this method is done with `b` and
        // already finds the new check state. It may then add or delete buttons freely.
        PostMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.command), 0), reinterpret_cast<LPARAM>(Hwnd()));
    }
}

LRESULT CToolbar::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: AlignToParent(); return 0;
        // Only Layout, not AlignToParent, which resizes the window itself and so brings this
        // message about.
        case WM_SIZE: Layout(); return 0;
        case TB_BUTTONSTRUCTSIZE: return 0;
        case TB_AUTOSIZE: AlignToParent(); return 0;
        case TB_ADDBUTTONSW: {
            auto* tb = reinterpret_cast<const TBBUTTON*>(lParam);
            if (!tb) return FALSE;
            for (WPARAM i = 0; i < wParam; ++i) Insert(-1, &tb[i]);
            Layout();
            return TRUE;
        }
        case TB_INSERTBUTTONW: {
            bool ok = Insert(static_cast<int>(wParam), reinterpret_cast<const TBBUTTON*>(lParam));
            Layout();
            return ok;
        }
        case TB_DELETEBUTTON:
            if (wParam >= m_buttons.size()) return FALSE;
            m_buttons.erase(m_buttons.begin() + static_cast<ptrdiff_t>(wParam));
            // Later buttons have moved down by one, so a remembered index could now name another
            // button; the press is dropped.
            m_pressed = -1;
            Layout();
            return TRUE;
        case TB_GETBUTTON:
            if (wParam >= m_buttons.size() || !lParam) return FALSE;
            ToTb(m_buttons[wParam], reinterpret_cast<TBBUTTON*>(lParam));
            return TRUE;
        case TB_BUTTONCOUNT: return static_cast<LRESULT>(m_buttons.size());
        case TB_COMMANDTOINDEX: return IndexOf(static_cast<int>(wParam));
        case TB_SETIMAGELIST: {
            HIMAGELIST old = m_images;
            m_images = reinterpret_cast<HIMAGELIST>(lParam);
            // The list's icon size replaces any bitmap size set before. Clearing the list keeps
            // the last size.
            if (m_images) ImageList_GetIconSize(m_images, &m_bitmapCx, &m_bitmapCy);
            Layout();
            return reinterpret_cast<LRESULT>(old);
        }
        case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_images);
        case TB_GETBUTTONINFOW: {
            auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
            return info ? GetInfo(IndexFor(wParam, info->dwMask), info) : -1;
        }
        case TB_SETBUTTONINFOW: {
            auto* info = reinterpret_cast<const TBBUTTONINFOW*>(lParam);
            return info && SetInfo(IndexFor(wParam, info->dwMask), info);
        }
        case TB_GETRECT:
        case TB_GETITEMRECT: {
            // TB_GETRECT takes a command, TB_GETITEMRECT a position. A hidden button succeeds with
            // an empty rectangle.
            int i = msg == TB_GETRECT ? IndexOf(static_cast<int>(wParam))
                                      : (wParam < m_buttons.size() ? static_cast<int>(wParam) : -1);
            if (i < 0 || !lParam) return FALSE;
            *reinterpret_cast<RECT*>(lParam) = m_buttons[static_cast<size_t>(i)].rect;
            return TRUE;
        }
        case TB_ENABLEBUTTON: return SetStateBit(wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
        case TB_CHECKBUTTON: return SetStateBit(wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
        case TB_PRESSBUTTON: return SetStateBit(wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
        case TB_HIDEBUTTON: return SetStateBit(wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
        case TB_ISBUTTONENABLED:
        case TB_ISBUTTONCHECKED:
        case TB_ISBUTTONPRESSED:
        case TB_ISBUTTONHIDDEN:
        case TB_GETSTATE: {
            int i = IndexOf(static_cast<int>(wParam));
            // An unknown command answers -1 for all five messages, distinct from the 0 of a bit
            // that is not set.
            if (i < 0) return -1;
            BYTE s = m_buttons[static_cast<size_t>(i)].state;
            switch (msg) {
                case TB_ISBUTTONENABLED: return (s & TBSTATE_ENABLED) != 0;
                case TB_ISBUTTONCHECKED: return (s & TBSTATE_CHECKED) != 0;
                case TB_ISBUTTONPRESSED: return (s & TBSTATE_PRESSED) != 0;
                case TB_ISBUTTONHIDDEN: return (s & TBSTATE_HIDDEN) != 0;
                default: return s;
            }
        }
        case TB_SETSTATE: {
            int i = IndexOf(static_cast<int>(wParam));
            if (i < 0) return FALSE;
            m_buttons[static_cast<size_t>(i)].state = static_cast<BYTE>(LOWORD(lParam));
            // The whole state byte is replaced, so the hidden bit may have changed too.
            Layout();
            return TRUE;
        }
        case TB_SETBUTTONSIZE:
            m_buttonCx = LOWORD(lParam);
            m_buttonCy = HIWORD(lParam);
            Layout();
            return TRUE;
        case TB_SETBITMAPSIZE:
            m_bitmapCx = LOWORD(lParam);
            m_bitmapCy = HIWORD(lParam);
            Layout();
            return TRUE;
        case TB_GETBUTTONSIZE: {
            // Widths differ from button to button; the first one's stands for all, or the set
            // width while there are none.
            int w = m_buttons.empty() ? m_buttonCx : m_buttons[0].rect.right - m_buttons[0].rect.left;
            return MAKELONG(w, ButtonHeight());
        }
        case TB_HITTEST: {
            auto* pt = reinterpret_cast<POINT*>(lParam);
            return pt ? HitTest(*pt) : -1;
        }
        case WM_LBUTTONDOWN:
        // The second tap of a quick pair arrives as a double click and has to count as a press of
        // its own.
        case WM_LBUTTONDBLCLK: {
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            int i = HitTest(pt);
            if (i < 0) return 0;
            Button& b = m_buttons[static_cast<size_t>(i)];
            if (!(b.state & TBSTATE_ENABLED) || (b.style & BTNS_SEP)) return 0;
            // A drop-down button notifies the parent on the way down and ends there: it takes no
            // capture, leaves m_pressed alone and posts no WM_COMMAND.
            if (b.style & BTNS_DROPDOWN) {
                NMTOOLBARW nm{};
                nm.iItem = b.command;
                ToTb(b, &nm.tbButton);
                nm.rcButton = b.rect;
                b.state |= TBSTATE_PRESSED;
                Redraw();
                // Paints the pressed look now, since the parent may stay in the notification for
                // as long as its menu is open.
                UpdateWindow(Hwnd());
                Notify(TBN_DROPDOWN, &nm.hdr);
                // The parent may have inserted or deleted buttons meanwhile, which can leave `b`
                // and `i` stale, so the button is looked up again by its command and may be gone.
                int j = IndexOf(nm.iItem);
                if (j >= 0) {
                    m_buttons[static_cast<size_t>(j)].state &= static_cast<BYTE>(~TBSTATE_PRESSED);
                }
                Redraw();
                return 0;
            }
            b.state |= TBSTATE_PRESSED;
            m_pressed = i;
            // With the capture the button up arrives even when the stylus has left the window, so
            // the press always gets its end.
            SetCapture(Hwnd());
            Redraw();
            return 0;
        }
        case WM_LBUTTONUP: OnButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        case WM_CAPTURECHANGED:
            // Another window took the capture in mid-press: the button comes up without a command.
            // After a normal button up m_pressed is already -1 and nothing happens here.
            if (m_pressed >= 0 && m_pressed < static_cast<int>(m_buttons.size())) {
                m_buttons[static_cast<size_t>(m_pressed)].state &= static_cast<BYTE>(~TBSTATE_PRESSED);
                Redraw();
            }
            m_pressed = -1;
            return 0;
        default: break;
    }
    return CControl::Proc(msg, wParam, lParam);
}

}  // namespace jux::controls

// Creates the window with no size and then sets it up by messages: sizes and pictures first, then
// the buttons, and last TB_AUTOSIZE, which fits the window to the finished content. Returns null
// only if the window can't be created; a strip that fails to load leaves a toolbar without
// pictures.
HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int bitmaps, HINSTANCE bitmapInstance, UINT_PTR bitmapId,
                     LPCTBBUTTON buttons, int buttonCount, int dxButton, int dyButton, int dxBitmap, int dyBitmap,
                     UINT structSize) {
    HWND tb = CreateWindowExW(0, TOOLBARCLASSNAME, nullptr, style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), bitmapInstance, nullptr);
    if (!tb) {
        return nullptr;
    }
    SendMessageW(tb, TB_BUTTONSTRUCTSIZE, structSize, 0);
    if (dxBitmap > 0 && dyBitmap > 0) {
        SendMessageW(tb, TB_SETBITMAPSIZE, 0, MAKELPARAM(dxBitmap, dyBitmap));
    }
    if (dxButton > 0 || dyButton > 0) {
        // One of the two may be missing. It is raised to 0, for no minimum, as -1 packed into a
        // 16-bit half would read back as 65535.
        SendMessageW(tb, TB_SETBUTTONSIZE, 0, MAKELPARAM(std::max(dxButton, 0), std::max(dyButton, 0)));
    }
    if (bitmaps > 0 && bitmapInstance && bitmapId) {
        // The strip of button pictures becomes the toolbar's image list.
        HBITMAP strip = LoadBitmapW(bitmapInstance, MAKEINTRESOURCE(bitmapId));
        int cx = dxBitmap > 0 ? dxBitmap : 16, cy = dyBitmap > 0 ? dyBitmap : 16;
        HIMAGELIST list = strip ? ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, bitmaps, 1) : nullptr;
        if (list) {
            // Magenta pixels in the strip become transparent. The image list keeps its own copy of
            // the pictures, so the strip can be deleted below.
            ImageList_AddMasked(list, strip, RGB(255, 0, 255));
            SendMessageW(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
        }
        if (strip) DeleteObject(strip);
    }
    if (buttons && buttonCount > 0) {
        SendMessageW(tb, TB_ADDBUTTONSW, static_cast<WPARAM>(buttonCount), reinterpret_cast<LPARAM>(buttons));
    }
    SendMessageW(tb, TB_AUTOSIZE, 0, 0);
    return tb;
}
