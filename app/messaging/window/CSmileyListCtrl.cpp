/*
 * Fills two list controls with one animated window per smiley of the current set, so that a
 * window's place in m_windows is also its smiley index. OnCreate makes the windows as children of
 * the list and then starts their animation. LayoutItem receives a cell from the base control and
 * centres the window of the same index in it.
 */
#include "CSmileyListCtrl.h"

#include "AppBackground.h"
#include "CAnimatedImageWnd.h"
#include "CSmileySet.h"
#include "SmileyMetrics.h"

namespace {

HINSTANCE MainModule() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)); }

int SetSize()
{
    CSmileySet* set = SmileyMetrics::CurrentSet();
    return set ? set->Count() : 0;
}

// Centres the smiley's window in its cell.
void Centre(CAnimatedImageWnd* window, const RECT& cell)
{
    // A cell from 10 to 50 and a window 20 wide give a left edge of (10 + 50 - 20) / 2 = 20.
    window->Move((cell.left + cell.right - window->GetClientWidth()) / 2,
                 (cell.top + cell.bottom - window->GetClientHeight()) / 2);
}

// The array holds plain pointers, so the windows are deleted here before it is emptied.
void DeleteAll(CJuxArray<CAnimatedImageWnd*>& windows)
{
    for (CAnimatedImageWnd* window : windows)
        delete window;
    windows.RemoveAll();
}

HWND WindowAt(const CJuxArray<CAnimatedImageWnd*>& windows, int index)
{
    return index >= 0 && index < windows.Count() ? static_cast<HWND>(*windows[index]) : nullptr;
}

}  // namespace

CSmileyListCtrl::CSmileyListCtrl(HWND parent, int count, int cellWidth, int cellHeight)
    : CListImageCtrl(MainModule(), parent, count, cellWidth, cellHeight, 1, 1)
{
}

CSmileyListCtrl::~CSmileyListCtrl() { DeleteAll(m_windows); }

HWND CSmileyListCtrl::GetSmileyWindow(int index) const { return WindowAt(m_windows, index); }

void CSmileyListCtrl::OnCreate()
{
    const int count = SetSize();
    for (int i = 0; i < count; ++i)
        m_windows.Append(new CAnimatedImageWnd(MainModule(), m_hWnd, i));
    // The windows exist before the base class runs, so a LayoutItem call made from there finds
    // them.
    CListImageCtrl::OnCreate();
    for (CAnimatedImageWnd* window : m_windows)
        window->StartAnimation();
}

// The picker's body shows the program's background between the smileys.
HBRUSH CSmileyListCtrl::GetBkBrush() { return GetAppBackgroundBrush(); }

// An index without a window is ignored, as it is while OnCreate has not yet made them.
void CSmileyListCtrl::LayoutItem(int index, const RECT& cell)
{
    if (index >= 0 && index < m_windows.Count())
        Centre(m_windows[index], cell);
}

CSmileyFloatListCtrl::CSmileyFloatListCtrl(HWND parent) : CFloatListImageCtrl(MainModule(), parent, 1, 1) {}

CSmileyFloatListCtrl::~CSmileyFloatListCtrl() { DeleteAll(m_windows); }

HWND CSmileyFloatListCtrl::GetSmileyWindow(int index) const { return WindowAt(m_windows, index); }

void CSmileyFloatListCtrl::OnCreate()
{
    CScrollWnd::OnCreate();
    const int count = SetSize();
    for (int i = 0; i < count; ++i) {
        auto* window = new CAnimatedImageWnd(MainModule(), m_hWnd, i);
        // The window is stored before its cell is added, so a LayoutItem call for the new index
        // can find it. The cell takes the window's own size, unlike the grid's common one.
        m_windows.Append(window);
        AddItem(window->GetClientWidth(), window->GetClientHeight());
    }
    for (CAnimatedImageWnd* window : m_windows)
        window->StartAnimation();
}

HBRUSH CSmileyFloatListCtrl::GetBkBrush() { return GetAppBackgroundBrush(); }

void CSmileyFloatListCtrl::LayoutItem(int index, const RECT& cell)
{
    if (index >= 0 && index < m_windows.Count())
        Centre(m_windows[index], cell);
}
