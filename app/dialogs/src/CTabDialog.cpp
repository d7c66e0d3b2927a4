/*
 * Shows dialog pages one at a time above a tab strip that is drawn and hit-tested by hand.
 * OnInitDialog measures, lays out, creates the pages and fills them; afterwards m_current is the
 * chosen tab, m_shown the page on screen and m_firstVisible the leftmost tab drawn. A small button
 * holds the keyboard focus for the strip and passes its keys to OnStripKey. OnPaint records in
 * m_scrolled and m_overflow which arrows are needed, and HitTest relies on that. Closing with OK
 * checks all pages before storing them.
 */
#include "CTabDialog.h"

#include <cstdlib>

#include "CAppearanceManager.h"
#include "CDlgPageHost.h"
#include "ControlHelpers.h"

namespace {

// Skin pictures of the strip's scroll arrows.
constexpr unsigned kRightArrowImage = 43;
constexpr unsigned kLeftArrowImage = 44;

// The button class's procedure, saved by every tabbed dialog that replaces
// its Focus button's procedure (nested dialogs save the same value).
WNDPROC g_focusButtonProc = nullptr;

// Scales one 96 dpi pixel with rounding: 96 and 143 dpi give 1, 144 gives 2.
int OnePixel(int dpi) { return (dpi + 48) / 96; }

void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

}  // namespace

CTabDialog::CTabDialog(HWND parent, int menuId, int startPage)
    : CAppModalDialog(parent, kFrameDialog, menuId, 0),
      m_current(startPage),
      m_shown(startPage),
      m_firstVisible(startPage)
{
}

CTabDialog::~CTabDialog() { DestroyPages(); }

bool CTabDialog::GetPages(CJuxArray<DlgPageInfo>&) { return false; }

int CTabDialog::GetItemId() { return m_itemId; }

// An index outside the tabs gives null, so PageCount() - 1 may be passed even while there are no
// pages.
HWND CTabDialog::PageWindow(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    return m_tabs[static_cast<size_t>(index)].host->Page();
}

int CTabDialog::TabWidth(int index) const
{
    return index >= 0 && index < PageCount() ? m_tabs[static_cast<size_t>(index)].width : 0;
}

void CTabDialog::MeasureMetrics()
{
    HDC dc = GetDC(m_hDlg);
    m_dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    m_dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(m_hDlg, dc);
    // Sizes are given for 96 dpi and scaled in whole numbers. An icon is 99 * 16 / 96 = 16 pixels
    // wide at 96 dpi and 195 * 16 / 96 = 32 at 192; the margin comes to 4 and 8, the arrow gap to
    // 2 and 4.
    m_iconWidth = (m_dpiX + 3) * 16 / 96;
    m_iconHeight = (m_dpiY + 3) * 16 / 96;
    m_iconGap = m_tabMargin = (m_dpiX + 12) * 4 / 96;
    m_arrowGap = (m_dpiX + 24) * 2 / 96;
}

HFONT CTabDialog::TitleFont()
{
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// At 96 dpi a title 40 pixels wide needs 2 * 4 + 40 = 48, and with a picture 16 + 4 more, so 68.
// An image of -1 means no picture.
int CTabDialog::MeasureTab(HDC dc, const CJuxString& title, int image) const
{
    HGDIOBJ old = SelectObject(dc, TitleFont());
    SIZE size{};
    GetTextExtentPoint32W(dc, title.GetUnits() ? title.GetUnits() : u"", title.GetLength(), &size);
    SelectObject(dc, old);
    int width = 2 * m_tabMargin + size.cx;
    if (image != -1)
        width += m_iconWidth + m_iconGap;
    return width;
}

// Needs the metrics from MeasureMetrics, because the tab widths include its margins and icon size.
void CTabDialog::Layout()
{
    const RECT client = ClientAboveSoftKeys();
    HDC dc = GetDC(m_hDlg);
    HGDIOBJ oldFont = SelectObject(dc, TitleFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int stripHeight = metrics.tmHeight * 3 / 2;
    m_stripRect = RECT{client.left, client.bottom - stripHeight, client.right, client.bottom};
    // The page stops one scaled pixel above the strip; DrawTab extends the current tab's cell over
    // that gap.
    m_pageRect = RECT{client.left, client.top, client.right, client.bottom - stripHeight - OnePixel(m_dpiY)};
    for (Tab& tab : m_tabs)
        tab.width = MeasureTab(dc, tab.title, tab.image);
    SelectObject(dc, oldFont);
    ReleaseDC(m_hDlg, dc);
    for (Tab& tab : m_tabs) {
        if (HWND page = tab.host->Page())
            MoveWindow(page, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                       m_pageRect.bottom - m_pageRect.top, TRUE);
    }
}

void CTabDialog::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();
    // Gives the strip a place in the dialog's tab order. BS_NOTIFY is needed for the BN_SETFOCUS
    // and BN_KILLFOCUS by which DialogProc keeps m_stripFocused.
    m_focusButton = CreateWindowExW(0, u"BUTTON", u"Focus button",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | BS_NOTIFY, 0, 0, 50, 20, m_hDlg,
                                    nullptr, m_hInstance, nullptr);
    if (m_focusButton) {
        auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            m_focusButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTabDialog::FocusButtonProc)));
        // Saving our own procedure here would make FocusButtonProc call itself without end.
        if (previous != &CTabDialog::FocusButtonProc)
            g_focusButtonProc = previous;
    }
    MeasureMetrics();
    DestroyPages();
    // Must come before CreatePages, which places the new pages by m_pageRect.
    Layout();
    CJuxArray<DlgPageInfo> pages;
    if (!GetPages(pages) || pages.Count() == 0) {
        EndDialog(IDCANCEL);
        return;
    }
    CreatePages(pages);
    if (m_tabs.empty()) {
        // No page could be made: there is nothing to show.
        EndDialog(IDCANCEL);
        return;
    }
    // The start page may lie beyond the tabs that could be made; the first one is used then.
    if (m_current < 0 || m_current >= PageCount())
        m_current = 0;
    // As many tabs before the current one as fit are shown too.
    m_firstVisible = 0;
    KeepCurrentVisible();
    m_shown = m_current;
    // The exchange runs before ShowCurrentPage, so the first page is not put up until its fields
    // have been handled.
    DoDataExchange(0);
    ShowCurrentPage();
}

void CTabDialog::CreatePages(const CJuxArray<DlgPageInfo>& pages)
{
    HDC dc = GetDC(m_hDlg);
    for (const DlgPageInfo& info : pages) {
        auto host = std::make_unique<CDlgPageHost>(m_hDlg, info);
        if (!host->Create())
            continue;  // no such template: no tab
        HWND page = host->Page();
        MoveWindow(page, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                   m_pageRect.bottom - m_pageRect.top, FALSE);
        ShowWindow(page, SW_HIDE);
        Tab tab;
        // Moves only the ownership. The host keeps its address, which matters because the page
        // window holds that address in DWL_USER.
        tab.host = std::move(host);
        tab.title = info.title;
        tab.image = info.image;
        tab.width = MeasureTab(dc, tab.title, tab.image);
        m_tabs.push_back(std::move(tab));
    }
    ReleaseDC(m_hDlg, dc);
}

// Used when the dialog starts, ends and is destructed; with no tabs left it does nothing.
void CTabDialog::DestroyPages()
{
    for (Tab& tab : m_tabs)
        tab.host->Destroy();
    m_tabs.clear();
}

// The order matters: tab widths depend on the metrics, and the scroll position on the widths and
// the new strip.
void CTabDialog::OnChangeWindowSize()
{
    if (!m_hDlg)
        return;
    MeasureMetrics();
    Layout();
    KeepCurrentVisible();
    InvalidateRect(m_hDlg, nullptr, FALSE);
}

// Hides the page named by m_shown and shows the one named by m_current, so callers change
// m_current alone. The focus goes to the strip's button, as the control that had it may now be
// hidden.
void CTabDialog::ShowCurrentPage()
{
    if (HWND shown = PageWindow(m_shown))
        ShowWindow(shown, SW_HIDE);
    m_shown = m_current;
    if (HWND page = PageWindow(m_current))
        ShowWindow(page, SW_SHOW);
    if (m_focusButton)
        SetFocus(m_focusButton);
    RepaintStrip();
}

void CTabDialog::SelectTab(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    m_current = index;
    KeepCurrentVisible();
    ShowCurrentPage();
}

// Scrolls until the current tab is in view. With widths 50, 60 and 70, room for 140 and tab 2
// current, the sum of 180 is too wide; without tab 0 it is 130, so m_firstVisible becomes 1. A
// current tab wider than the strip ends up leftmost, which also ends the loop.
void CTabDialog::KeepCurrentVisible()
{
    if (m_current <= m_firstVisible) {
        m_firstVisible = m_current;
        return;
    }
    int stripWidth = TabsRight() - m_stripRect.left;
    for (;;) {
        int sum = 0;
        for (int i = m_firstVisible; i <= m_current; ++i)
            sum += TabWidth(i);
        if (sum <= stripWidth || m_firstVisible >= m_current)
            break;
        ++m_firstVisible;
    }
}

void CTabDialog::RepaintStrip()
{
    if (!m_hDlg)
        return;
    RECT strip = m_stripRect;
    // The current tab's cell reaches this far above the strip and has to be redrawn with it.
    strip.top -= OnePixel(m_dpiY);
    InvalidateRect(m_hDlg, &strip, FALSE);
}

void CTabDialog::OnPaint(HDC dc)
{
    HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ oldPen = SelectObject(dc, frame);
    HGDIOBJ oldFont = SelectObject(dc, TitleFont());
    FillRect(dc, &m_stripRect, GetSysColorBrush(COLOR_BTNFACE));
    Line(dc, m_stripRect.left, m_stripRect.top, m_stripRect.right, m_stripRect.top);
    SetBkMode(dc, TRANSPARENT);

    // Both flags outlive the painting: DrawArrows and HitTest use them, so an arrow that is not
    // needed cannot be hit.
    m_scrolled = m_firstVisible > 0;
    m_overflow = false;
    int centre = (m_stripRect.top + m_stripRect.bottom) / 2;
    int x = m_stripRect.left;
    // The tabs stay left of the arrows' room.
    const int right = TabsRight();
    // The clip region keeps a tab that only partly fits from running into the arrows; it is undone
    // before DrawArrows, which paints there.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, m_stripRect.left, m_stripRect.top - OnePixel(m_dpiY), right, m_stripRect.bottom);
    for (int i = m_firstVisible; i < PageCount(); ++i) {
        DrawTab(dc, i, x, centre);
        x += TabWidth(i);
        // With right at 190, a tab ending at 210 is drawn cut off and the loop stops, leaving the
        // rest to scrolling.
        if (x > right) {
            m_overflow = true;
            break;
        }
        Line(dc, x, m_stripRect.top, x, m_stripRect.bottom);
    }
    RestoreDC(dc, saved);
    DrawArrows(dc, centre);
    SelectObject(dc, oldFont);
    // A pen must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, oldPen);
    DeleteObject(frame);
}

void CTabDialog::DrawTab(HDC dc, int index, int x, int centre)
{
    const Tab& tab = m_tabs[static_cast<size_t>(index)];
    int px = OnePixel(m_dpiY);
    // The current tab is filled with the dialog's own background and covers the line above it, so
    // it looks joined to the page. The brush origin is tied to the screen for a patterned brush
    // and put back afterwards.
    if (index == m_current) {
        RECT cell{x, m_stripRect.top - px, x + tab.width, m_stripRect.bottom};
        POINT origin{0, 0};
        ClientToScreen(m_hDlg, &origin);
        POINT oldOrigin{};
        SetBrushOrgEx(dc, -origin.x, -origin.y, &oldOrigin);
        FillRect(dc, &cell, GetBkBrush());
        SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
        if (index > 0)
            Line(dc, x, m_stripRect.top, x, m_stripRect.bottom);
        if (m_stripFocused) {
            // With a 16-pixel icon and px at 1, half is 9, so the focus frame stands one pixel
            // clear of the icon above and below.
            int half = px + m_iconHeight / 2;
            RECT focus{x + m_tabMargin - px, centre - half, x + tab.width - m_tabMargin + px, centre + half};
            FrameRect(dc, &focus, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
    }
    int textLeft = x + m_tabMargin;
    if (tab.image != -1) {
        int top = centre - m_iconHeight / 2;
        if (CAppearanceManager* appearance = CAppearanceManager::Instance())
            appearance->DrawImage(static_cast<unsigned>(tab.image), dc, textLeft, top, textLeft + m_iconWidth,
                                  top + m_iconHeight, true, 255);
        // The text moves along even when no manager drew the picture, since MeasureTab has counted
        // that room.
        textLeft += m_iconWidth + m_iconGap;
    }
    RECT text{textLeft, m_stripRect.top, x + tab.width, m_stripRect.bottom};
    // DT_NOPREFIX shows an ampersand in a title as it is instead of underlining the next letter.
    DrawTextW(dc, tab.title.GetUnits() ? tab.title.GetUnits() : u"", tab.title.GetLength(), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The strip's right edge less the arrows' room when the tabs do not all fit.
int CTabDialog::TabsRight() const
{
    // With icons 16 wide and a gap of 2, a strip from 0 to 240 leaves the tabs everything up to
    // 190 once their widths total more than 240.
    int total = 0;
    for (int i = 0; i < PageCount(); ++i)
        total += TabWidth(i);
    if (total <= m_stripRect.right - m_stripRect.left)
        return m_stripRect.right;
    return m_stripRect.right - 3 * m_iconWidth - m_arrowGap;
}

// For a right edge of 240, icons 16 wide and a gap of 2, the right arrow spans 208 to 224 and the
// left one 190 to 206. HitTest repeats these bounds, so both have to change together.
void CTabDialog::DrawArrows(HDC dc, int centre)
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    if (!appearance)
        return;
    int top = centre - m_iconHeight / 2;
    int right = m_stripRect.right;
    if (m_overflow)
        appearance->DrawImage(kRightArrowImage, dc, right - 2 * m_iconWidth, top, right - m_iconWidth,
                              top + m_iconHeight, true, 255);
    if (m_scrolled)
        appearance->DrawImage(kLeftArrowImage, dc, right - 3 * m_iconWidth - m_arrowGap, top,
                              right - 2 * m_iconWidth - m_arrowGap, top + m_iconHeight, true, 255);
}

int CTabDialog::HitTest(POINT point) const
{
    if (!PtInRect(&m_stripRect, point))
        return kHitNone;
    int right = m_stripRect.right;
    if (m_overflow && point.x >= right - 2 * m_iconWidth && point.x < right - m_iconWidth)
        return kHitRightArrow;
    if (m_scrolled && point.x >= right - 3 * m_iconWidth - m_arrowGap && point.x < right - 2 * m_iconWidth - m_arrowGap)
        return kHitLeftArrow;
    int x = m_stripRect.left;
    if (point.x >= TabsRight())
        return kHitNone;  // the arrows' room
    // Adds up right edges until one passes the point: with widths 50 and 60 from 0, a point at 70
    // is beyond 50 but short of 110 and hits the second tab. Past the last tab there is no hit.
    for (int i = m_firstVisible; i < PageCount(); ++i) {
        x += TabWidth(i);
        if (x > point.x || x > right)
            return i;
    }
    return kHitNone;
}

// Scrolls so that the pressed tab follows the pen, adding earlier tabs while their widths stay
// below the pen's distance from the strip's left edge. With tabs 50 wide, tab 3 dragged to 120
// takes in tabs 2 and 1 (50, then 100) and stops at 150, so m_firstVisible is 1.
void CTabDialog::DragTo(int x)
{
    if (m_penDownTab < 0 || m_penDownTab >= PageCount())
        return;
    m_firstVisible = m_penDownTab;
    int sum = 0;
    for (int i = m_penDownTab - 1; i >= 0; --i) {
        sum += TabWidth(i);
        if (sum >= x - m_stripRect.left)
            break;
        m_firstVisible = i;
    }
    RepaintStrip();
}

bool CTabDialog::OnPenDown(int x, int y)
{
    m_penDownX = x;
    m_penDownTab = HitTest(POINT{x, y});
    // With the capture, the moves and the release still arrive when the pen leaves the window.
    if (m_penDownTab >= 0)
        SetCapture(m_hDlg);
    return true;
}

bool CTabDialog::OnPenMove(int x)
{
    // A move that did not begin on a tab is left to the base class.
    if (m_penDownTab < 0)
        return false;
    DragTo(x);
    return true;
}

bool CTabDialog::OnPenUp(int x, int y)
{
    if (GetCapture() == m_hDlg)
        ReleaseCapture();
    // Sideways travel below this limit is a tap and anything more a drag: at 96 dpi the limit is
    // 16, so 15 pixels still tap. A tap acts on what lies under the pen when it is lifted.
    if (std::abs(x - m_penDownX) < (m_dpiX + 3) * 16 / 96) {
        int hit = HitTest(POINT{x, y});
        if (hit == kHitRightArrow) {
            if (m_firstVisible + 1 < PageCount())
                ++m_firstVisible;
            RepaintStrip();
        } else if (hit == kHitLeftArrow) {
            if (m_firstVisible > 0)
                --m_firstVisible;
            RepaintStrip();
        } else if (hit == m_current) {
            if (m_focusButton)
                SetFocus(m_focusButton);
        } else if (hit >= 0) {
            SelectTab(hit);
        }
    } else if (m_penDownTab >= 0) {
        DragTo(x);
    }
    // Ends the drag; otherwise OnPenMove would go on scrolling with the pen up.
    m_penDownTab = -1;
    m_penDownX = 0;
    return true;
}

// Returns 0 for a key the strip has used up and 1 for one the button should handle itself.
int CTabDialog::OnStripKey(WPARAM key)
{
    if (!m_stripFocused)
        return 1;
    switch (key) {
    case VK_LEFT:
        if (m_current > 0) {
            --m_current;
            ShowCurrentPage();
        } else {
            // Past the first tab the focus leaves the strip: WM_NEXTDLGCTL goes to the previous
            // control with wParam 1 and to the next with 0. It is posted, so the focus moves after
            // this key has been dealt with.
            PostMessageW(m_hDlg, WM_NEXTDLGCTL, 1, 0);
        }
        break;
    case VK_RIGHT:
        if (m_current < PageCount() - 1) {
            ++m_current;
            ShowCurrentPage();
        } else {
            PostMessageW(m_hDlg, WM_NEXTDLGCTL, 0, 0);
        }
        break;
    case VK_UP:
        PostMessageW(m_hDlg, WM_NEXTDLGCTL, 1, 0);
        break;
    case VK_DOWN:
    case VK_TAB:
        PostMessageW(m_hDlg, WM_NEXTDLGCTL, 0, 0);
        break;
    default:
        return 1;
    }
    KeepCurrentVisible();
    RepaintStrip();
    return 0;
}

LRESULT CTabDialog::FocusButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without this answer the dialog manager would use the arrow keys to move between controls,
    // and OnStripKey would not see them.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS;
    if (message == WM_KEYDOWN && SendMessageW(GetParent(button), kStripKeyMessage, wParam, lParam) == 0)
        return 0;
    return g_focusButtonProc ? CallWindowProcW(g_focusButtonProc, button, message, wParam, lParam)
                             : DefWindowProcW(button, message, wParam, lParam);
}

INT_PTR CTabDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast to short keeps the sign: with the pen captured left of the window, 0xFFFB means -5,
    // not 65531.
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
        return OnPenDown(x, y) ? 1 : 0;
    case WM_MOUSEMOVE:
        if (OnPenMove(x))
            return 1;
        break;
    case WM_LBUTTONUP:
        return OnPenUp(x, y) ? 1 : 0;
    case kStripKeyMessage:
        // A dialog procedure answers such a message through DWL_MSGRESULT, which FocusButtonProc
        // receives from SendMessageW; the 1 below only says the message was handled.
        SetWindowLongPtrW(hwnd, DWL_MSGRESULT, OnStripKey(wParam));
        return 1;
    case WM_COMMAND:
        if (m_focusButton && reinterpret_cast<HWND>(lParam) == m_focusButton) {
            if (HIWORD(wParam) == BN_SETFOCUS) {
                m_stripFocused = true;
                KeepCurrentVisible();
                RepaintStrip();
            } else if (HIWORD(wParam) == BN_KILLFOCUS) {
                m_stripFocused = false;
                RepaintStrip();
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

int CTabDialog::DoDataExchange(int direction)
{
    // Every page is checked before any stores, so that a refused value
    // leaves everything as it was.
    if (direction == kDlgPageStore && !Exchange(kDlgPageCheck))
        return 0;
    return Exchange(direction);
}

// Runs the pages in tab order and stops at the first failure, after showing it. Pages without a
// callback or window are passed over, so a dialog with none succeeds.
int CTabDialog::Exchange(int direction)
{
    int item = GetItemId();
    for (int i = 0; i < PageCount(); ++i) {
        const Tab& tab = m_tabs[static_cast<size_t>(i)];
        DlgPageExchangeProc exchange = tab.host->Exchange();
        if (!exchange || !tab.host->Page())
            continue;
        DlgPageResult result = exchange(tab.host->Page(), direction, item);
        if (result.failed) {
            ReportFailure(i, result);
            return 0;
        }
    }
    return 1;
}

void CTabDialog::ReportFailure(int index, const DlgPageResult& result)
{
    m_current = index;
    KeepCurrentVisible();
    // Has to come before the control gets the focus, because it shows the page and puts the focus
    // on the strip.
    ShowCurrentPage();
    HWND page = PageWindow(index);
    // With TRUE, WM_NEXTDLGCTL takes wParam as the control's handle; unlike a bare SetFocus it
    // also keeps the default button's border right.
    if (HWND control = result.focusControl ? GetDlgItem(page, result.focusControl) : nullptr)
        SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    // A refusal is always explained, whether or not it names a control.
    if (result.message.GetLength() > 0)
        MessageBoxW(page, result.message.GetUnits(), LocalizedText(192, u"Warning"), MB_OK | MB_ICONEXCLAMATION);
}

int CTabDialog::EndDialog(int code)
{
    // A refused store on OK leaves the dialog open with its pages intact; any other code closes it
    // without storing.
    if (code == IDOK && !DoDataExchange(kDlgPageStore))
        return 0;
    DestroyPages();
    if (m_focusButton) {
        DestroyWindow(m_focusButton);
        // Cleared because ShowCurrentPage and DialogProc test this handle before using it.
        m_focusButton = nullptr;
    }
    m_stripFocused = false;
    return ::EndDialog(m_hDlg, code) ? 1 : 0;
}

void CTabDialog::OnLangChange()
{
    CAppModalDialog::OnLangChange();
    CJuxArray<DlgPageInfo> pages;
    // The list is fetched again for its titles only; the existing pages stay and are loaded anew
    // at the end.
    if (GetPages(pages)) {
        HDC dc = GetDC(m_hDlg);
        for (int i = 0; i < pages.Count() && i < PageCount(); ++i) {
            Tab& tab = m_tabs[static_cast<size_t>(i)];
            tab.title = pages[i].title;
            tab.width = MeasureTab(dc, tab.title, tab.image);
        }
        ReleaseDC(m_hDlg, dc);
    }
    // The new titles have other widths, so the current tab may no longer fit where it was.
    KeepCurrentVisible();
    RepaintStrip();
    DoDataExchange(kDlgPageLoad);
}
