// A modal dialog of pages with a skin-drawn tab strip along its bottom edge.
// Subclasses name the pages (GetPages) and the item they belong to
// (GetItemId); the pages' templates may come from any module, the program's
// or a plug-in's. The tabs are chosen by tapping or dragging the strip, or
// with the arrow keys while the strip's Focus button has the focus.
//
// GUI thread only. The object lives for one DoModal; the page windows and
// the Focus button go when the dialog ends.
#pragma once

#include <memory>
#include <vector>

#include "CAppModalDialog.h"
#include "CJuxArray.h"
#include "DlgPageInfo.h"

class CDlgPageHost;

class CTabDialog : public CAppModalDialog {
public:
    // The empty frame dialog every tabbed dialog starts from.
    static constexpr int kFrameDialog = 129;
    // Sent by the Focus button with a key it got; 0 when the strip used it.
    static constexpr UINT kStripKeyMessage = WM_USER + 5;
    // Hit-test results besides a tab index.
    static constexpr int kHitNone = -1;
    static constexpr int kHitRightArrow = -2;
    static constexpr int kHitLeftArrow = -3;

    CTabDialog(HWND parent, int menuId, int startPage);
    ~CTabDialog() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // 0 loads every page, 1 stores them: every page is checked first (2) and
    // nothing is stored when one fails. 1 when every page succeeded.
    int DoDataExchange(int direction) override;
    void OnInitDialog() override;
    void OnPaint(HDC dc) override;
    void OnChangeWindowSize() override;
    void OnLangChange() override;
    // IDOK stores first and keeps the dialog open when storing fails.
    int EndDialog(int code) override;
    // The pages to show; false or none ends the dialog at once.
    virtual bool GetPages(CJuxArray<DlgPageInfo>& pages);
    // Handed to every exchange callback: an account number, a contact id or 0.
    virtual int GetItemId();

    // The strip, in client coordinates of the dialog.
    int HitTest(POINT point) const;
    int PageCount() const { return static_cast<int>(m_tabs.size()); }
    HWND PageWindow(int index) const;
    int CurrentTab() const { return m_current; }
    int ShownTab() const { return m_shown; }
    int FirstVisibleTab() const { return m_firstVisible; }
    bool Overflows() const { return m_overflow; }
    bool Scrolled() const { return m_scrolled; }
    bool StripHasFocus() const { return m_stripFocused; }
    const RECT& StripRect() const { return m_stripRect; }
    const RECT& PageRect() const { return m_pageRect; }
    int TabWidth(int index) const;
    HWND FocusButton() const { return m_focusButton; }
    // Makes the tab current, keeps it visible in the strip and shows its page.
    void SelectTab(int index);

protected:
    int m_itemId = 0;

private:
    struct Tab {
        std::unique_ptr<CDlgPageHost> host;
        CJuxString title;
        int image = -1;
        int width = 0;
    };

    static LRESULT FocusButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
    void MeasureMetrics();
    void Layout();
    // The font tab titles are measured and drawn with.
    static HFONT TitleFont();
    int MeasureTab(HDC dc, const CJuxString& title, int image) const;
    void CreatePages(const CJuxArray<DlgPageInfo>& pages);
    void DestroyPages();
    void ShowCurrentPage();
    void KeepCurrentVisible();
    void RepaintStrip();
    void DragTo(int x);
    bool OnPenDown(int x, int y);
    bool OnPenMove(int x);
    bool OnPenUp(int x, int y);
    int OnStripKey(WPARAM key);
    int Exchange(int direction);
    void ReportFailure(int page, const DlgPageResult& result);
    void DrawTab(HDC dc, int index, int x, int centre);
    void DrawArrows(HDC dc, int centre);
    int TabsRight() const;

    std::vector<Tab> m_tabs;
    RECT m_pageRect{};
    RECT m_stripRect{};
    int m_current;
    int m_shown;
    int m_firstVisible;
    bool m_overflow = false;
    bool m_scrolled = false;
    int m_dpiX = 96;
    int m_dpiY = 96;
    int m_iconWidth = 16;
    int m_iconHeight = 16;
    int m_iconGap = 4;
    int m_tabMargin = 4;
    int m_arrowGap = 2;
    HWND m_focusButton = nullptr;
    bool m_stripFocused = false;
    int m_penDownTab = -1;
    int m_penDownX = 0;
};
