// The scrolling window that shows a chat log: it owns the layout document
// and turns window messages into its operations: painting at the scroll
// position, layout for its width, stylus and keyboard selection with a caret,
// copying, quoting into the owner page's input, the context menu, finding
// text and the delivery pictures of sent messages.
//
// GUI thread only; items made on other threads reach the view's host by
// posted window messages.
#pragma once

#include <memory>
#include <string>

#include "AppearanceMessages.h"
#include "CChatLogDefaults.h"
#include "CChatLogEntries.h"
#include "CHostDC.h"
#include "CLayoutDocument.h"
#include "CMenuInfo.h"
#include "CScrollWnd.h"
#include "ChatMessageItem.h"
#include "FindOptions.h"
#include "ILayoutHost.h"
#include "IChatLogOwner.h"
#include "IChatLogSource.h"

class CChatLogView : public CScrollWnd, public ILayoutHost {
public:
    enum Command : int { CmdCopy = 1000, CmdCopyAll = 1001, CmdQuote = 1002 };
    static constexpr UINT kAutoScrollTimer = 2000;
    // The document lays out at most kWindowEntries entries of the log (plus
    // one step of kReloadStep while entries come and go): the oldest leave
    // it as new ones arrive. Every entry stays in the log (CChatLogEntries):
    // scrolling to the top, the cursor moving past the first entry and a
    // search going round bring back the entries before the window, a step at
    // a time, and the newest leave it in turn until the view comes back down.
    static constexpr int kWindowEntries = 400;
    static constexpr int kReloadStep = 100;

    // options: the message window's settings and fonts, read at the moment
    // of use; null uses defaults of the view's own.
    CChatLogView(HINSTANCE instance, HWND parent, IChatLogOwner* owner, bool noSmileys,
                 const ChatLogOptions* options = nullptr);
    ~CChatLogView() override;

    int Create(const RECT& rect);
    void AddItem(const ChatMessageItem& item);
    void Relayout();
    void Clear();
    void SetMessageAck(int messageId, int picture);
    void Find(const WCHAR* text, const FindOptions& options);
    void FindNext(const WCHAR* text, const FindOptions& options);
    // The whole log in the copy-all form.
    std::u16string GetText();
    void Copy();
    void CopyAll();
    void Quote();
    void ShowContextMenu(int x, int y);
    void FillContextMenu(CMenuInfo& menu);
    void SetOptions(const ChatLogOptions* options);
    // Where the log's messages are stored (the view does not own it; null:
    // the log keeps them itself). The log then holds `stored` messages kept
    // there, of which the view shows the newest; messages added later are
    // stored after them, but for those marked unsaved: the log keeps those.
    void SetSource(IChatLogSource* source, int stored);
    // `count` more messages the source holds join the end of the log.
    void AddStored(int count);

    // Entries of the log before the window (with no info lines or
    // separators among them: the number of the first message shown), and
    // the messages of the whole log.
    int GetStoredFirst() const { return m_first; }
    int GetStoredTotal() const { return m_log.Messages(); }
    const CChatLogEntries& GetLog() const { return m_log; }

    CLayoutDocument* GetDocument() const { return m_document.get(); }
    POINT GetSelStart() const { return m_selStart; }
    POINT GetSelEnd() const { return m_selEnd; }
    bool IsSelecting() const { return m_selecting != 0; }
    int GetAutoScroll() const { return m_autoScroll; }
    int GetPosition() const { return GetScrollPos(); }
    bool HasSelection() const { return m_selStart.x != m_selEnd.x || m_selStart.y != m_selEnd.y; }
    // The selected text as Copy puts it on the clipboard.
    std::u16string GetSelectedText();
    // Text of a quote of the selection.
    static std::u16string MakeQuote(const std::u16string& text);

    // What the layout asks of its host.
    HWND GetHostWindow() override { return m_hWnd; }
    HINSTANCE GetHostInstance() override { return GetInstance(); }
    HDC AcquireDC() override { return m_dc.Acquire(m_hWnd); }
    void GiveBackDC() override { m_dc.Release(); }
    const ChatLogOptions& GetOptions() override;
    HFONT GetFont(LayoutFont font) override;
    int MeasureText(HDC dc, LayoutFont font, const WCHAR* text, int n, int* widths) override;
    COLORREF GetColor(int entry) override;
    CSmileySet* GetSmileys() override;
    void DrawPicture(int image, HDC dc, const RECT& rect, BYTE alpha) override;
    void OpenLink(const WCHAR* target) override;
    int GetViewHeight() override { return GetClientHeight(); }

protected:
    void OnCreate() override;
    void OnPaint(CJuxDrawContext* context) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH GetBkBrush() override;
    void OnScroll() override;

private:
    int LineHeight();
    int DocumentHeight() const;
    void ApplySelection();
    POINT PlaceCaret(const POINT& point);
    void UpdateCaret();
    void MoveFocus(bool previous);
    void CursorMove(int move);
    void OnKeyDown(UINT key);
    LRESULT OnChar(WPARAM wParam, LPARAM lParam);
    void OnStylusDown(int x, int y);
    void OnStylusMove(int x, int y);
    void StopAutoScroll();
    void OnAutoScroll();
    void PutOnClipboard(const std::u16string& text);

    // Paging of the window over the log (see kWindowEntries).
    bool Detached() const { return WindowEnd() < m_log.Count(); }
    int WindowEnd() const { return m_first + m_windowCount; }
    void ShowFrom(int first);
    void ShowNewest();
    // Each answers how far the entries in view moved down (up when negative)
    // and keeps the scroll position and selection on them.
    int LoadOlder();
    int LoadNewer();
    int TrimOlder();
    void TrimNewer();
    void FollowShift(int dy);
    void RetryMove(POINT& at, const POINT& caret, int dy, int move);
    int FindInLog(const WCHAR* text, const FindOptions& options, bool fromStart);
    int FindOutside(int from, int count, const WCHAR* text, const FindOptions& options);

    IChatLogOwner* m_owner;
    std::unique_ptr<CChatLogDefaults> m_defaults;
    const ChatLogOptions* m_options;
    std::unique_ptr<CLayoutDocument> m_document;
    bool m_noSmileys;
    int m_selecting = 0;
    POINT m_selStart{0, 0};
    POINT m_selEnd{0, 0};
    int m_autoScroll = 0;
    bool m_hasCaret = false;
    CSharedDC m_dc;
    CChatLogEntries m_log;
    int m_first = 0;        // log entry of the window's first entry
    int m_windowCount = 0;  // log entries the window covers
    bool m_paging = false;
    // The smiley windows follow the scroll position at the next paint: a run
    // of scrolls and new items moves them once.
    bool m_windowsMoved = false;
    void MoveImageWindowsLater();
};
