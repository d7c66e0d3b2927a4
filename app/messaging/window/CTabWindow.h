// A menu-bar window holding several page windows in one page area, with a
// one-line strip of tabs (picture and title) below them. The strip scrolls
// when the tabs do not fit, tabs can blink, a double tap closes a tab, and
// a focus button carries the keyboard focus for the strip.
//
// GUI thread only. Pages handed to AddTab belong to the tab window until
// RemoveTab deletes them; the owner deletes pages still present before the
// tab window goes.
#pragma once

#include <atomic>

#include "CJuxArray.h"
#include "CJuxString.h"
#include "CMenuBarWindow.h"

class CTabWindow : public CMenuBarWindow {
public:
    static constexpr UINT_PTR kBlinkTimer = 3000;

    CTabWindow(HWND parent, int menuId);
    ~CTabWindow() override;

    // The new tab becomes current, or stays behind the current one.
    void AddTab(CMenuBarWindow* page, const CJuxString& title, const CJuxArray<int>* pictures,
                bool makeCurrent = true);
    void RemoveTab(CMenuBarWindow* page);
    void SetTabTitle(CMenuBarWindow* page, const CJuxString& title, const CJuxArray<int>* pictures);
    void SetTabPictures(CMenuBarWindow* page, const CJuxArray<int>* pictures);
    bool SelectTab(CMenuBarWindow* page);
    CMenuBarWindow* GetCurrentPage() const;
    void StartBlinking(CMenuBarWindow* page, int picture);
    void StopBlinking(CMenuBarWindow* page);

    // State, for the owner and the tests.
    int GetTabCount() const { return m_tabPages.Count(); }
    CMenuBarWindow* GetPage(int index) const { return index >= 0 && index < m_tabPages.Count() ? m_tabPages[index] : nullptr; }
    int FindTab(const CMenuBarWindow* page) const;
    // The tab's status pictures; null when it has none.
    const CJuxArray<int>* GetTabPictures(int index) const
    {
        return index >= 0 && index < m_tabPictures.Count() ? m_tabPictures[index] : nullptr;
    }
    int GetCurrentIndex() const { return m_current; }
    int GetShownIndex() const { return m_shownIndex; }
    int GetFirstVisible() const { return m_firstVisible; }
    bool IsBlinking(const CMenuBarWindow* page) const;
    long GetBlinkCount() const { return m_blinkCount.load(); }
    bool HasMoreRight() const { return m_moreRight != 0; }
    bool HasMoreLeft() const { return m_moreLeft != 0; }
    const RECT& GetStripRect() const { return m_stripRect; }
    const RECT& GetPageRect() const { return m_pageRect; }
    int GetTabWidth(int index) const { return index >= 0 && index < m_tabWidths.Count() ? m_tabWidths[index] : 0; }
    HWND GetFocusButton() const { return m_focusButton; }
    // -1 nothing, -2 the right arrow, -3 the left arrow, else a tab index.
    int HitTest(int x, int y) const;

    virtual void OnTabChanged();
    virtual void OnCloseTab();
    virtual int GetToolbarHeight();

protected:
    void OnInitDialog() override;
    void OnPaint(HDC dc) override;
    void OnChangeWindowSize() override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void InvalidateStrip();
    void EnsureCurrentVisible();
    void Layout();
    void InitMetrics();

    int m_current = -1;
    int m_shownIndex = -1;

private:
    // The font tab titles are measured and drawn with.
    static HFONT TitleFont();
    int MeasureTab(const CJuxString& title, bool hasPictures);
    // The strip's width less the arrows' room when the tabs do not all fit.
    int TabRoom() const;
    void DrawArrows(HDC dc);
    void DragTo(int x);
    void OnStylusDown(int x, int y);
    void OnStylusUp(int x, int y);
    int OnChildKey(WPARAM key);
    void SetCurrent(int index);
    static LRESULT FocusButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    CJuxArray<CMenuBarWindow*> m_tabPages;
    RECT m_pageRect{};
    RECT m_stripRect{};
    CJuxArray<int> m_tabWidths;
    CJuxArray<CJuxString> m_tabTitles;
    CJuxArray<CJuxArray<int>*> m_tabPictures;
    CJuxArray<int> m_blinkPictures;
    std::atomic<long> m_blinkCount{0};
    int m_firstVisible = 0;
    int m_moreRight = 0;
    int m_moreLeft = 0;
    int m_iconWidth = 16;
    int m_iconHeight = 16;
    int m_iconGap = 4;
    int m_tabPadding = 4;
    int m_arrowGap = 2;
    HWND m_focusButton = nullptr;
    WNDPROC m_focusButtonProc = nullptr;
    int m_stripFocused = 1;
    int m_pressedTab = -1;
    int m_pressX = 0;
    DWORD m_lastTapTime = 0;
};
