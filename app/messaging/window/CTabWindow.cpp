/*
 * Manages a set of pages of which one is shown, with a strip of tabs below them that scrolls when
 * the tabs do not fit. The tabs live in parallel arrays (pages, widths, titles, pictures, blink
 * pictures) that share one index, so an insertion or removal must touch all five. Changes of the
 * current tab set m_current and then call OnTabChanged, which swaps the pages and brings the tab
 * into view. A child button holds the keyboard focus for the strip and forwards its keys to the
 * dialog. OnPaint also records which arrows are showing, and HitTest relies on that.
 */
#include "CTabWindow.h"

#include <cstdlib>

#include "CAppearanceManager.h"
#include "MsgWindowMessages.h"
#include "MsgWindowMetrics.h"
#include "SkinImages.h"

namespace {

HINSTANCE MainModule() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)); }

void DrawPicture(int picture, HDC dc, int left, int top, int right, int bottom)
{
    if (CAppearanceManager* appearance = CAppearanceManager::Instance())
        appearance->DrawImage(static_cast<unsigned>(picture), dc, left, top, right, bottom, true, 255);
}

void VerticalLine(HDC dc, int x, int top, int bottom)
{
    MoveToEx(dc, x, top, nullptr);
    LineTo(dc, x, bottom);
}

}  // namespace

CTabWindow::CTabWindow(HWND parent, int menuId) : CMenuBarWindow(MainModule(), parent, IDD_MSG_TABWINDOW, menuId) {}

CTabWindow::~CTabWindow()
{
    // A count other than 0 means that the blink timer is running.
    if (m_blinkCount.load() != 0 && m_hwnd)
        KillTimer(m_hwnd, kBlinkTimer);
    if (m_focusButton) {
        // The button goes with the window, after this object's part is gone.
        SetWindowLongPtrW(m_focusButton, GWLP_USERDATA, 0);
        SetWindowLongPtrW(m_focusButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_focusButtonProc));
        m_focusButton = nullptr;
    }
    // The picture lists are this window's own copies. An entry is null for a tab without pictures,
    // which delete accepts.
    for (CJuxArray<int>* pictures : m_tabPictures)
        delete pictures;
    m_tabPictures.RemoveAll();
}

int CTabWindow::FindTab(const CMenuBarWindow* page) const
{
    for (int i = 0; i < m_tabPages.Count(); ++i) {
        if (m_tabPages[i] == page)
            return i;
    }
    return -1;
}

bool CTabWindow::IsBlinking(const CMenuBarWindow* page) const
{
    int index = FindTab(page);
    return index >= 0 && m_blinkPictures[index] != -1;
}

void CTabWindow::OnInitDialog()
{
    CMenuBarWindow::OnInitDialog();
    // The strip is only painted, so this button takes the focus on its behalf; its focus
    // notifications set m_stripFocused.
    m_focusButton = CreateWindowExW(0, u"BUTTON", u"Focus button", 0x50814000, 0, 0, 50, 20, m_hwnd, nullptr,
                                    m_instance, nullptr);
    if (m_focusButton) {
        // The object is stored before the procedure is replaced, so that FocusButtonProc finds it
        // from its first message on.
        SetWindowLongPtrW(m_focusButton, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_focusButtonProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_focusButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTabWindow::FocusButtonProc)));
    }
    InitMetrics();
}

void CTabWindow::InitMetrics()
{
    Layout();
    m_iconWidth = MsgMetrics::IconWidth();
    m_iconHeight = MsgMetrics::IconHeight();
    m_iconGap = MsgMetrics::X(4);
    m_tabPadding = MsgMetrics::X(4);
    m_arrowGap = MsgMetrics::X(2);
}

// Divides the client area from the bottom up: toolbar, strip, a gap of Y(1), page. With a client
// bottom of 320, a toolbar of 26, a font height of 16 and a gap of 1, the strip is 24 high from
// 270 to 294 and the page ends at 269.
void CTabWindow::Layout()
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, TitleFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    int stripHeight = static_cast<int>(metrics.tmHeight * 1.5);
    int toolbar = GetToolbarHeight();
    m_pageRect = client;
    m_pageRect.bottom = client.bottom - MsgMetrics::Y(1) - toolbar - stripHeight;
    m_stripRect = client;
    m_stripRect.top = client.bottom - toolbar - stripHeight;
    m_stripRect.bottom = client.bottom - toolbar;
}

// MeasureTab and OnPaint must use the same font, or titles would not fit their tabs. A stock font
// needs no deletion.
HFONT CTabWindow::TitleFont()
{
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// A title 50 wide with a padding of 4, an icon of 16 and an icon gap of 4 gives 50 + 8 + 20 = 78,
// or 58 without pictures. Several pictures need no more room than one, as they share a box.
int CTabWindow::MeasureTab(const CJuxString& title, bool hasPictures)
{
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, TitleFont());
    SIZE size{};
    GetTextExtentPoint32W(dc, title, title.GetLength(), &size);
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    return size.cx + 2 * m_tabPadding + (hasPictures ? m_iconWidth + m_iconGap : 0);
}

// Takes over the page, which RemoveTab later deletes, but copies the pictures, so the caller keeps
// its list.
void CTabWindow::AddTab(CMenuBarWindow* page, const CJuxString& title, const CJuxArray<int>* pictures,
                        bool makeCurrent)
{
    m_tabPages.Append(page);
    m_tabWidths.Append(MeasureTab(title, pictures != nullptr));
    m_tabTitles.Append(title);
    m_tabPictures.Append(pictures ? new CJuxArray<int>(*pictures) : nullptr);
    m_blinkPictures.Append(-1);
    // While there is no current tab, the new one becomes current even if makeCurrent is false.
    if (!makeCurrent && m_current >= 0) {
        SetWindowPos(page->GetHwnd(), HWND_BOTTOM, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                     m_pageRect.bottom - m_pageRect.top, SWP_HIDEWINDOW | SWP_NOACTIVATE);
        // One more tab can make the strip overflow, and the arrows then take room from the current
        // tab.
        EnsureCurrentVisible();
        InvalidateStrip();
        return;
    }
    SetWindowPos(page->GetHwnd(), HWND_TOP, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                 m_pageRect.bottom - m_pageRect.top, SWP_SHOWWINDOW);
    // m_shownIndex still names the old page here, which is how OnTabChanged knows what to hide.
    m_current = m_tabPages.Count() - 1;
    OnTabChanged();
    InvalidateStrip();
}

// Deletes the page too, so the caller's pointer is dead afterwards. An unknown page is ignored.
void CTabWindow::RemoveTab(CMenuBarWindow* page)
{
    int index = FindTab(page);
    if (index < 0)
        return;
    // Must come while the tab is still in the arrays: StopBlinking looks the page up and lowers
    // the count that keeps the timer alive.
    StopBlinking(page);
    delete page;
    // Taken before the count shrinks. With three tabs, removing current tab 1 leaves m_current at
    // 1, now the following tab; removing current tab 2 steps back to 1.
    const bool wasLast = index == m_tabPages.Count() - 1;
    m_tabPages.Remove(index);
    m_tabWidths.Remove(index);
    m_tabTitles.Remove(index);
    delete m_tabPictures[index];
    m_tabPictures.Remove(index);
    m_blinkPictures.Remove(index);
    // The indexes follow the tabs they named, so that the current tab stays
    // the one shown; a removed shown page is gone and hides nothing.
    if (index < m_current)
        --m_current;
    else if (index == m_current && wasLast && m_current > 0)
        --m_current;
    // With -1 OnTabChanged has no old page to hide.
    if (index < m_shownIndex)
        --m_shownIndex;
    else if (index == m_shownIndex)
        m_shownIndex = -1;
    if (index < m_firstVisible)
        --m_firstVisible;
    // Removing the last tab can leave the first visible index past the end; it falls back to the
    // new last tab, or to 0 when none is left.
    if (m_firstVisible >= m_tabPages.Count())
        m_firstVisible = m_tabPages.Count() > 0 ? m_tabPages.Count() - 1 : 0;
    if (m_tabPages.Count() == 0)
        m_current = -1;
    // Shows the page that has become current; with no tabs left it does nothing, and the window is
    // hidden below.
    OnTabChanged();
    if (m_tabPages.Count() == 0)
        Show(false);
    else
        InvalidateStrip();
}

// Replaces the pictures together with the title, so null takes the tab's pictures away. The width
// is measured anew for both.
void CTabWindow::SetTabTitle(CMenuBarWindow* page, const CJuxString& title, const CJuxArray<int>* pictures)
{
    int index = FindTab(page);
    if (index < 0)
        return;
    m_tabWidths[index] = MeasureTab(title, pictures != nullptr);
    m_tabTitles[index] = title;
    delete m_tabPictures[index];
    m_tabPictures[index] = pictures ? new CJuxArray<int>(*pictures) : nullptr;
    EnsureCurrentVisible();
    InvalidateStrip();
}

void CTabWindow::SetTabPictures(CMenuBarWindow* page, const CJuxArray<int>* pictures)
{
    int index = FindTab(page);
    if (index < 0)
        return;
    delete m_tabPictures[index];
    m_tabPictures[index] = pictures ? new CJuxArray<int>(*pictures) : nullptr;
    // A picture takes room of its own beside the title.
    m_tabWidths[index] = MeasureTab(m_tabTitles[index], pictures != nullptr);
    EnsureCurrentVisible();
    InvalidateStrip();
}

bool CTabWindow::SelectTab(CMenuBarWindow* page)
{
    int index = FindTab(page);
    if (index < 0)
        return false;
    m_current = index;
    OnTabChanged();
    return true;
}

CMenuBarWindow* CTabWindow::GetCurrentPage() const
{
    if (m_current < 0 || m_current >= m_tabPages.Count())
        return nullptr;
    return m_tabPages[m_current];
}

// The value -1 in m_blinkPictures means not blinking, so it cannot serve as a picture here.
// Calling again for a blinking tab only swaps the picture and leaves the count alone.
void CTabWindow::StartBlinking(CMenuBarWindow* page, int picture)
{
    int index = FindTab(page);
    if (index < 0)
        return;
    const bool was = m_blinkPictures[index] != -1;
    m_blinkPictures[index] = picture;
    if (!was) {
        long expected = 0;
        // One timer serves the whole strip. The first blinking tab takes the count from 0 to 1 and
        // starts it; a second makes it 2, and the timer runs until StopBlinking brings the count
        // back to 0.
        if (m_blinkCount.compare_exchange_strong(expected, 1))
            SetTimer(m_hwnd, kBlinkTimer, 500, nullptr);
        else
            ++m_blinkCount;
    }
    InvalidateStrip();
}

void CTabWindow::StopBlinking(CMenuBarWindow* page)
{
    int index = FindTab(page);
    if (index < 0 || m_blinkPictures[index] == -1)
        return;
    m_blinkPictures[index] = -1;
    if (--m_blinkCount == 0)
        KillTimer(m_hwnd, kBlinkTimer);
    InvalidateStrip();
}

// Hides the page at m_shownIndex, shows the one at m_current and makes the two equal. They differ
// only between a change of m_current and this call.
void CTabWindow::OnTabChanged()
{
    if (m_current < 0 || m_current >= m_tabPages.Count())
        return;
    if (m_shownIndex >= 0 && m_shownIndex < m_tabPages.Count() && m_shownIndex != m_current)
        m_tabPages[m_shownIndex]->Show(false);
    m_shownIndex = m_current;
    m_tabPages[m_current]->Show(true);
    // The strip gets the keyboard focus after a change, so the arrow keys can go on to the next
    // tab.
    if (m_focusButton)
        SetFocus(m_focusButton);
    EnsureCurrentVisible();
    InvalidateStrip();
}

void CTabWindow::OnCloseTab() {}

// Layout leaves this height free below the strip; 0 puts the strip at the bottom edge.
int CTabWindow::GetToolbarHeight() { return 0; }

// The rectangles come first, as the pages are moved into m_pageRect and the tabs' room depends on
// m_stripRect. Hidden pages are moved as well, so they fit when they are shown.
void CTabWindow::OnChangeWindowSize()
{
    Layout();
    for (int i = 0; i < m_tabPages.Count(); ++i) {
        const CJuxArray<int>* pictures = m_tabPictures[i];
        m_tabWidths[i] = MeasureTab(m_tabTitles[i], pictures != nullptr);
        MoveWindow(m_tabPages[i]->GetHwnd(), m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                   m_pageRect.bottom - m_pageRect.top, TRUE);
    }
    EnsureCurrentVisible();
    InvalidateStrip();
}

void CTabWindow::InvalidateStrip()
{
    if (!m_hwnd)
        return;
    RECT strip = m_stripRect;
    // Includes the gap above the strip, where its top line and the current tab's background reach.
    strip.top -= MsgMetrics::Y(1);
    InvalidateRect(m_hwnd, &strip, FALSE);
}

// Scrolls as little as needed. With tabs 80 wide, a room of 200, first tab 0 and current tab 3,
// the excess is 320 - 200 = 120; dropping two tabs makes it -40, so tab 2 comes first.
void CTabWindow::EnsureCurrentVisible()
{
    if (m_current <= m_firstVisible) {
        m_firstVisible = m_current < 0 ? 0 : m_current;
        return;
    }
    int excess = -TabRoom();
    for (int i = m_firstVisible; i <= m_current && i < m_tabWidths.Count(); ++i)
        excess += m_tabWidths[i];
    // Stops at the current tab, so one wider than the room still starts at the left end.
    while (excess > 0 && m_firstVisible < m_current) {
        excess -= m_tabWidths[m_firstVisible];
        ++m_firstVisible;
    }
}

// With a strip of 240, icons of 16 and an arrow gap of 2, tabs of 300 in total get 240 - 48 - 2 =
// 190, which is where the left arrow begins.
int CTabWindow::TabRoom() const
{
    const int strip = m_stripRect.right - m_stripRect.left;
    int total = 0;
    for (int width : m_tabWidths)
        total += width;
    // Tabs that do not all fit leave the arrows' room at the right end free.
    return total <= strip ? strip : strip - 3 * m_iconWidth - m_arrowGap;
}

void CTabWindow::OnPaint(HDC dc)
{
    HPEN pen = CreatePen(PS_SOLID, MsgMetrics::Y(1), GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldFont = SelectObject(dc, TitleFont());
    FillRect(dc, &m_stripRect, GetSysColorBrush(COLOR_BTNFACE));
    MoveToEx(dc, m_stripRect.right, m_stripRect.top, nullptr);
    LineTo(dc, m_stripRect.left, m_stripRect.top);
    // Both flags are worked out anew in each painting, for DrawArrows and for the next HitTest.
    m_moreRight = 0;
    m_moreLeft = m_firstVisible > 0 ? 1 : 0;
    const int middle = (m_stripRect.top + m_stripRect.bottom) / 2;
    int x = m_stripRect.left;
    for (int i = m_firstVisible; i < m_tabPages.Count(); ++i) {
        const int width = m_tabWidths[i];
        if (i == m_current) {
            // The current tab looks joined to its page above.
            FillBackground(dc, RECT{x, m_stripRect.top - 1, x + width, m_stripRect.bottom});
            // The background fill has just covered the line at the previous tab's right end, so it
            // is drawn again.
            if (i > 0)
                VerticalLine(dc, x, m_stripRect.top, m_stripRect.bottom);
            if (m_stripFocused) {
                HPEN focusPen = CreatePen(PS_SOLID, MsgMetrics::X(1), GetSysColor(COLOR_HIGHLIGHT));
                HGDIOBJ previous = SelectObject(dc, focusPen);
                const int h = MsgMetrics::Y(1) + m_iconHeight / 2;
                const int left = x + m_tabPadding - MsgMetrics::X(1);
                const int right = x + width - m_tabPadding + MsgMetrics::X(1);
                // Polyline does not close a figure, so the first corner is repeated as the fifth
                // point.
                POINT frame[5] = {{left, middle - h}, {right, middle - h}, {right, middle + h}, {left, middle + h},
                                  {left, middle - h}};
                Polyline(dc, frame, 5);
                SelectObject(dc, previous);
                DeleteObject(focusPen);
            }
        }
        const CJuxArray<int>* pictures = m_tabPictures[i];
        const int boxLeft = x + m_tabPadding;
        if (pictures) {
            const int top = middle - m_iconHeight / 2;
            const int bottom = middle + m_iconHeight / 2;
            // A blinking tab shows its blink picture in place of its own ones, in every other half
            // second. At tick 1200 the quotient is 2 and the box stays empty; at 1700 it is 3 and
            // the picture is drawn.
            if (m_blinkPictures[i] != -1) {
                if ((GetTickCount() / 500) % 2 == 1)
                    DrawPicture(m_blinkPictures[i], dc, boxLeft, top, boxLeft + m_iconWidth, bottom);
            } else {
                // The pictures go into the same box, later ones over earlier ones.
                for (int picture : *pictures)
                    DrawPicture(picture, dc, boxLeft, top, boxLeft + m_iconWidth, bottom);
            }
        }
        RECT text{boxLeft + (pictures ? m_iconWidth + m_iconGap : 0), m_stripRect.top, x + width, m_stripRect.bottom};
        const CJuxString& title = m_tabTitles[i];
        DrawTextW(dc, title, title.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += width;
        if (x >= m_stripRect.right) {
            m_moreRight = 1;
            break;
        }
        VerticalLine(dc, x, m_stripRect.top, m_stripRect.bottom);
    }
    // Drawn last, so the arrows lie over a tab that reaches under them.
    DrawArrows(dc);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// With a right end of 240, icons of 16 and an arrow gap of 2, the right arrow spans 208 to 224 and
// the left one 190 to 206. HitTest repeats these sums, so change both together.
void CTabWindow::DrawArrows(HDC dc)
{
    const int r = m_stripRect.right;
    const int w = m_iconWidth;
    const int middle = (m_stripRect.top + m_stripRect.bottom) / 2;
    const int top = middle - m_iconHeight / 2;
    const int bottom = top + m_iconHeight;
    if (m_moreRight)
        DrawPicture(SkinImage::RightArrow, dc, r - 2 * w, top, r - w, bottom);
    if (m_moreLeft)
        DrawPicture(SkinImage::LeftArrow, dc, r - 3 * w - m_arrowGap, top, r - 2 * w - m_arrowGap, bottom);
}

// Answers a tab index, -1 for no hit, -2 for the right arrow or -3 for the left one. The arrows
// are tested first because they lie over the tabs, and only if the last painting showed them.
int CTabWindow::HitTest(int x, int y) const
{
    if (x < m_stripRect.left || x > m_stripRect.right || y < m_stripRect.top || y > m_stripRect.bottom)
        return -1;
    const int r = m_stripRect.right;
    const int w = m_iconWidth;
    if (m_moreRight && x >= r - 2 * w && x <= r - w)
        return -2;
    if (m_moreLeft && x >= r - 3 * w - m_arrowGap && x <= r - 2 * w - m_arrowGap)
        return -3;
    int edge = m_stripRect.left;
    for (int i = m_firstVisible; i < m_tabWidths.Count(); ++i) {
        edge += m_tabWidths[i];
        if (edge > m_stripRect.right || edge > x)
            return i;
    }
    return -1;
}

void CTabWindow::DragTo(int x)
{
    if (m_pressedTab < 0 || m_pressedTab >= m_tabWidths.Count())
        return;
    // The pressed tab follows the stylus: the tabs before it fill the room
    // to its left as far as they fit below x.
    int first = m_pressedTab;
    // With tabs 80 wide, a strip from 0, pressed tab 2 and x = 100, tab 1 fits (80 < 100) but tab
    // 0 does not (160), so tab 1 comes first and the pressed tab starts at 80.
    int sum = m_stripRect.left;
    while (first > 0 && sum + m_tabWidths[first - 1] < x) {
        sum += m_tabWidths[first - 1];
        --first;
    }
    m_firstVisible = first;
    InvalidateStrip();
}

void CTabWindow::SetCurrent(int index)
{
    if (index < 0 || index >= m_tabPages.Count())
        return;
    m_current = index;
    OnTabChanged();
}

void CTabWindow::OnStylusDown(int x, int y)
{
    // The position of the previous press is kept for the double tap test before it is overwritten.
    const int previousX = m_pressX;
    m_pressX = x;
    m_pressedTab = HitTest(x, y);
    // The arrows have negative codes too, so a press on one ends here; OnStylusUp does their work
    // from m_pressX.
    if (m_pressedTab < 0)
        return;
    // With the capture, the moves and the release arrive even when the stylus leaves the window.
    SetCapture(m_hwnd);
    const DWORD now = GetTickCount();
    // Two presses on tabs within 500 ms and less than an icon's width apart make a double tap.
    if (now - m_lastTapTime < 500 && std::abs(x - previousX) < m_iconWidth) {
        m_lastTapTime = now;
        ReleaseCapture();
        // The press is forgotten, so that the moves and the release that follow do not drag the
        // tab.
        m_pressedTab = -1;
        m_pressX = 0;
        OnCloseTab();
        return;
    }
    m_lastTapTime = now;
}

void CTabWindow::OnStylusUp(int x, int y)
{
    if (m_pressedTab >= 0)
        ReleaseCapture();
    // Less than an icon's width between press and release is a tap; more is the end of a drag.
    // With icons of 16, a release 10 away taps and one 20 away drags.
    if (std::abs(m_pressX - x) < m_iconWidth) {
        int hit = HitTest(x, y);
        if (hit >= 0 && hit != m_current) {
            SetCurrent(hit);
        } else if (hit >= 0) {
            if (m_focusButton)
                SetFocus(m_focusButton);
        } else if (hit == -2) {
            // An arrow scrolls by one tab and leaves the current tab alone; the limits keep
            // m_firstVisible on an existing tab.
            if (m_firstVisible < m_tabPages.Count() - 1)
                ++m_firstVisible;
            InvalidateStrip();
        } else if (hit == -3) {
            if (m_firstVisible > 0)
                --m_firstVisible;
            InvalidateStrip();
        }
    } else if (m_pressedTab >= 0) {
        DragTo(x);
    }
    m_pressedTab = -1;
}

// Answers 0 for a key it has used and 1 for one left to the button's own procedure. Left on the
// first tab and Right on the last leave the strip by a posted request for the previous or next
// control.
int CTabWindow::OnChildKey(WPARAM key)
{
    if (!m_stripFocused)
        return 1;
    const int last = m_tabPages.Count() - 1;
    switch (key) {
    case VK_RIGHT:
        if (m_current < last)
            SetCurrent(m_current + 1);
        else
            PostMessageW(m_hwnd, WM_NEXTDLGCTL, 0, 0);
        break;
    case VK_LEFT:
        if (m_current > 0)
            SetCurrent(m_current - 1);
        else
            PostMessageW(m_hwnd, WM_NEXTDLGCTL, 1, 0);
        break;
    case VK_UP:
        PostMessageW(m_hwnd, WM_NEXTDLGCTL, 1, 0);
        break;
    case VK_DOWN:
    case VK_TAB:
        PostMessageW(m_hwnd, WM_NEXTDLGCTL, 0, 0);
        break;
    default:
        return 1;
    }
    EnsureCurrentVisible();
    InvalidateStrip();
    return 0;
}

LRESULT CTabWindow::FocusButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CTabWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // DefWindowProcW steps in because the button's own procedure is known only through the object.
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_KEYDOWN) {
        // The dialog has the first say on a key; on an answer other than 0 the key goes on to the
        // button.
        if (SendMessageW(self->m_hwnd, WM_CHILD_KEYDOWN, wParam, lParam) == 0)
            return 0;
    } else if (message == WM_CHAR) {
        return SendMessageW(self->m_hwnd, WM_CHAR, wParam, lParam);
    } else if (message == WM_GETDLGCODE) {
        // Adds the arrows to what the button wants, so that the dialog's keyboard handling leaves
        // them to the strip.
        return DLGC_WANTARROWS | CallWindowProcW(self->m_focusButtonProc, hwnd, message, wParam, lParam);
    }
    return CallWindowProcW(self->m_focusButtonProc, hwnd, message, wParam, lParam);
}

INT_PTR CTabWindow::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnStylusDown(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_MOUSEMOVE:
        if (m_pressedTab >= 0)
            DragTo(static_cast<short>(LOWORD(lParam)));
        break;
    case WM_LBUTTONUP:
        OnStylusUp(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_CHILD_KEYDOWN: {
        INT_PTR result = OnChildKey(wParam);
        // A dialog procedure's return value only says that the message was handled. What
        // SendMessageW gives back to FocusButtonProc has to be stored in DWLP_MSGRESULT.
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
        return 1;
    }
    case WM_COMMAND:
        if (m_focusButton && reinterpret_cast<HWND>(lParam) == m_focusButton) {
            if (HIWORD(wParam) == BN_SETFOCUS) {
                m_stripFocused = 1;
                EnsureCurrentVisible();
                InvalidateStrip();
            } else if (HIWORD(wParam) == BN_KILLFOCUS) {
                m_stripFocused = 0;
                InvalidateStrip();
            }
        }
        break;
    case WM_TIMER:
        // The timer only asks for a repaint; OnPaint works out the blink phase from the tick
        // count.
        if (wParam == kBlinkTimer)
            InvalidateStrip();
        break;
    case WM_SIZE:
        // A size message can come before OnInitDialog has made the button; InitMetrics does the
        // first layout at its end.
        if (m_hwnd && m_focusButton)
            OnChangeWindowSize();
        break;
    default:
        break;
    }
    return CMenuBarWindow::DialogProc(message, wParam, lParam);
}
