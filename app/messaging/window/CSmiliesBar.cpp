/*
 * Keeps a row of animated smiley windows, newest at the front, and reports the one chosen to the
 * parent. The first showing fills the row from the start of the current set; later AddRecent puts
 * a smiley in front and Trim drops those at the back that no longer fit. Painting, hit testing and
 * placing share one cell geometry, CellWidth plus a gap of X(1), and must stay in step. m_selected
 * is a position in the row, not a smiley index, and is -1 when nothing is marked.
 */
#include "CSmiliesBar.h"

#include <algorithm>

#include "AppBackground.h"
#include "CAnimatedImageWnd.h"
#include "CSmileySet.h"
#include "MsgWindowMessages.h"
#include "MsgWindowMetrics.h"
#include "SmileyMetrics.h"

namespace {

HINSTANCE MainModule() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)); }

}  // namespace

CSmiliesBar::CSmiliesBar(HWND parent, const RECT& rect) : CWnd(MainModule(), parent)
{
    Create(0x10810000, rect);
}

CSmiliesBar::~CSmiliesBar()
{
    Clear();
}

int CSmiliesBar::GetSmileyAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return -1;
    return m_windows[static_cast<size_t>(position)]->GetSmileyIndex();
}

HWND CSmiliesBar::GetWindowAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return *m_windows[static_cast<size_t>(position)];
}

// A narrow smiley still gets a cell of X(38), and a wider one stretches its cell.
int CSmiliesBar::CellWidth(int smiley) const { return std::max(MsgMetrics::X(38), SmileyMetrics::Width(smiley)); }

// With a unit of 1 and cells of 38, position 2 starts at 1 + 39 + 39 = 79.
int CSmiliesBar::CellX(int position) const
{
    int x = MsgMetrics::X(1);
    for (int i = 0; i < position && i < GetCount(); ++i)
        x += CellWidth(GetSmileyAt(i)) + MsgMetrics::X(1);
    return x;
}

void CSmiliesBar::AddRecent(int index)
{
    // A smiley already in the row keeps its place; it is not moved to the front.
    for (CAnimatedImageWnd* window : m_windows) {
        if (window->GetSmileyIndex() == index)
            return;
    }
    for (CAnimatedImageWnd* window : m_windows)
        window->Blank();
    m_windows.push_front(new CAnimatedImageWnd(MainModule(), m_hWnd, index));
    // Trimming comes before placing, so that windows about to be deleted are not moved and shown.
    Trim();
    PlaceWindows();
    // The mark, if there is one, moves to the new smiley at the front.
    if (m_selected != -1)
        m_selected = 0;
    InvalidateRect(m_hWnd, nullptr, FALSE);
    for (CAnimatedImageWnd* window : m_windows)
        window->StartAnimation();
}

void CSmiliesBar::PlaceWindows()
{
    const int height = GetClientHeight();
    int x = MsgMetrics::X(1);
    for (CAnimatedImageWnd* window : m_windows) {
        const int smiley = window->GetSmileyIndex();
        const int cell = CellWidth(smiley);
        const int w = SmileyMetrics::Width(smiley);
        const int h = SmileyMetrics::Height(smiley);
        // The smiley is centred in its cell: 20 wide in a cell of 38, it starts 9 in.
        window->MoveAndResize(x + (cell - w) / 2, (height - h) / 2, w, h);
        window->Show(1);
        x += cell + MsgMetrics::X(1);
    }
}

void CSmiliesBar::Fill()
{
    Clear();
    CSmileySet* set = SmileyMetrics::CurrentSet();
    const int total = set ? set->Count() : 0;
    int room = GetClientWidth() - MsgMetrics::X(1);
    int fit = 0;
    // The cell that uses up the room still counts, so the last one may be cut by the edge. With a
    // width of 100, a unit of 1 and cells of 38, room goes 99, 60, 21, -18 and three fit.
    while (fit < total && room > 0) {
        room -= MsgMetrics::X(1) + CellWidth(fit);
        ++fit;
    }
    // AddRecent inserts at the front, so going backwards leaves smiley 0 leftmost.
    for (int index = fit - 1; index >= 0; --index)
        AddRecent(index);
    m_needFill = 0;
}

// Counts room as Fill does, but over the windows in the row. It only removes: a wider bar gains no
// smileys here, and a bar no wider than X(1) loses them all.
void CSmiliesBar::Trim()
{
    int room = GetClientWidth() - MsgMetrics::X(1);
    size_t keep = 0;
    while (keep < m_windows.size() && room > 0) {
        room -= MsgMetrics::X(1) + CellWidth(m_windows[keep]->GetSmileyIndex());
        ++keep;
    }
    while (m_windows.size() > keep) {
        delete m_windows.back();
        m_windows.pop_back();
    }
    if (m_selected >= GetCount()) {
        m_selected = -1;
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

void CSmiliesBar::Clear()
{
    for (CAnimatedImageWnd* window : m_windows)
        delete window;
    m_windows.clear();
    m_selected = -1;
}

void CSmiliesBar::OnWindowPosChanged(WINDOWPOS* pos)
{
    if (!pos)
        return;
    // Filling waits for the showing, and Fill clears the flag so that later showings keep the
    // recent smileys.
    if ((pos->flags & SWP_SHOWWINDOW) && m_needFill)
        Fill();
    if (!(pos->flags & SWP_NOSIZE))
        Trim();
}

// Draws only the mark, a line in the gap on either side of the selected cell; the smileys paint in
// their own windows.
void CSmiliesBar::OnPaint(CJuxDrawContext* context)
{
    if (m_selected < 0 || m_selected >= GetCount())
        return;
    HDC dc = context->hdc;
    HPEN pen = CreatePen(PS_SOLID, MsgMetrics::X(1), GetSysColor(COLOR_HIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, pen);
    const int x = CellX(m_selected);
    const int right = x + CellWidth(GetSmileyAt(m_selected));
    const int height = GetClientHeight();
    MoveToEx(dc, x - MsgMetrics::X(1), 0, nullptr);
    LineTo(dc, x - MsgMetrics::X(1), height);
    MoveToEx(dc, right, 0, nullptr);
    LineTo(dc, right, height);
    // The old pen goes back first, since a pen must not be deleted while it is selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}

HBRUSH CSmiliesBar::GetBkBrush() { return GetAppBackgroundBrush(); }

void CSmiliesBar::Select(int position)
{
    m_selected = position;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The message is sent, not posted, so the parent has handled the choice when this returns. A
// position without a smiley sends nothing.
void CSmiliesBar::Choose(int position)
{
    const int smiley = GetSmileyAt(position);
    if (smiley >= 0)
        SendMessageW(m_hParent, WM_SMILEY_CHOSEN, static_cast<WPARAM>(smiley), 0);
}

// Answers 0 for a key it has used and -1 for one that OnMessage passes on. Going past either end
// leaves the bar: wParam 0 asks the parent for the next control, 1 for the previous one. The
// request is posted, so the focus moves after the key is dealt with.
LRESULT CSmiliesBar::OnKey(WPARAM key)
{
    switch (key) {
    case VK_TAB:
    case VK_DOWN:
        PostMessageW(m_hParent, WM_NEXTDLGCTL, 0, 0);
        Select(-1);
        return 0;
    case VK_UP:
        PostMessageW(m_hParent, WM_NEXTDLGCTL, 1, 0);
        Select(-1);
        return 0;
    case VK_LEFT:
        if (m_selected <= 0) {
            PostMessageW(m_hParent, WM_NEXTDLGCTL, 1, 0);
            Select(-1);
        } else {
            Select(m_selected - 1);
        }
        return 0;
    case VK_RIGHT:
        if (m_selected + 1 >= GetCount()) {
            PostMessageW(m_hParent, WM_NEXTDLGCTL, 0, 0);
            Select(-1);
        } else {
            Select(m_selected + 1);
        }
        return 0;
    case VK_RETURN:
        if (m_selected >= 0)
            Choose(m_selected);
        return 0;
    default:
        return -1;
    }
}

LRESULT CSmiliesBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        // Focus by keyboard marks the first smiley; a tap has set its position already, and that
        // one stays.
        if (m_selected < 0 && GetCount() > 0)
            m_selected = 0;
        InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_KILLFOCUS:
        Select(-1);
        break;
    case WM_GETDLGCODE:
        // Without this a dialog's keyboard handling would take the arrows and Tab before OnKey
        // sees them.
        return DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_KEYDOWN: {
        LRESULT handled = OnKey(wParam);
        if (handled != -1)
            return handled;
        break;
    }
    case WM_CHAR:
        // OnKey has dealt with Tab and Enter as key presses, so their characters are dropped.
        // Other characters go to the parent.
        if (wParam == u'\t' || wParam == u'\r')
            return 0;
        return SendMessageW(m_hParent, WM_CHAR, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The casts keep the sign, as coordinates left of or above the window are negative.
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        RECT client{};
        GetClientRect(m_hWnd, &client);
        if (x < client.left || x >= client.right || y < client.top || y >= client.bottom) {
            SetFocus(m_hWnd);
            return 0;
        }
        int position = -1;
        for (int i = 0; i < GetCount(); ++i) {
            // The first cell whose end reaches x wins, so no left edge is tested. With a unit of 1
            // and cells of 38, x = 40 is still position 0 and 41 is position 1.
            if (x <= CellX(i) + CellWidth(GetSmileyAt(i)) + MsgMetrics::X(1)) {
                position = i;
                break;
            }
        }
        if (position < 0)
            return 0;
        // Set before SetFocus, because WM_SETFOCUS would otherwise mark the first smiley.
        m_selected = position;
        if (GetFocus() == m_hWnd)
            InvalidateRect(m_hWnd, nullptr, FALSE);
        else
            SetFocus(m_hWnd);
        Choose(position);
        return 0;
    }
    case WM_SMILIES_CHANGED:
        // With 1 the old row stays until the next showing, when Fill replaces it; other values
        // empty it at once.
        if (wParam == 1)
            m_needFill = 1;
        else
            Clear();
        return 0;
    default:
        break;
    }
    return CWnd::OnMessage(message, wParam, lParam);
}
