// The page of one conversation inside the message window: the chat log at
// the top, a multi-line input below it that grows line by line up to the
// "Max line" option, and an optional Send button to its right. The input is
// subclassed for its keys, Send on Enter and its context menu (Cut, Copy,
// Copy all, Paste and the predefined replies).
//
// GUI thread only. The message window creates, feeds and deletes the pages.
#pragma once

#include <memory>

#include "CChatLogView.h"
#include "CMenuBarWindow.h"
#include "CMenuInfo.h"
#include "IChatLogOwner.h"

class CImageButton;
class CMessageWindow;

class CChatPage : public CMenuBarWindow, public IChatLogOwner {
public:
    CChatPage(CMessageWindow* window);
    ~CChatPage() override;

    void AddItem(const ChatMessageItem& item);
    void SetMessageAck(int messageId, int picture);
    void ClearLog();
    // The contact's saved messages, from which the log loads what left its
    // window, `stored` of them in the log from the start; null: none
    // (history is off), the log keeps its messages itself.
    void SetHistorySource(std::unique_ptr<IChatLogSource> source, int stored = 0);
    // `count` more saved messages join the end of the log.
    void AddStored(int count);
    // 0 input font and log layout, 1 log layout, 2 input font and height.
    void ApplySettings(int kind);
    // False for an empty input; otherwise the text without a final line
    // break, and the input is emptied.
    bool GetInputText(CJuxString& text);
    // The text as typed, untouched.
    CJuxString PeekInputText() const;
    void ClearInput();
    void InsertSmiley(int index);
    void Cut();
    void Copy();
    void CopyAll();
    void Paste();
    int GetCaretCharIndex();
    void ShowContextMenu(int x, int y);
    void FillContextMenu(CMenuInfo& menu);

    // IChatLogOwner
    HWND GetOwnerWindow() override { return m_hwnd; }
    void InsertText(const WCHAR* text) override;

    HWND GetInput() const { return m_input; }
    CChatLogView* GetLogView() const { return m_logView.get(); }
    CImageButton* GetSendButton() const { return m_sendButton.get(); }
    int GetInputHeight() const { return m_inputHeight; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetMaxLines() const { return m_maxLines; }
    int GetLineCount() const { return m_lineCount; }
    bool InputHasScrollBar() const { return m_inputScrollBar; }

protected:
    void OnInitDialog() override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH GetBkBrush() override;

private:
    static LRESULT InputWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT InputProc(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnInputKey(WPARAM key);
    void ApplyInputFont();
    void UpdateInputHeight();
    void LayoutControls();
    int SendButtonRoom() const;
    bool OnNextControl(WPARAM previous);
    void RunContextCommand(UINT command, const CMenuInfo& menu);

    CMessageWindow* m_window;
    std::unique_ptr<IChatLogSource> m_historySource;  // outlives the log view
    std::unique_ptr<CChatLogView> m_logView;
    HWND m_input = nullptr;
    int m_inputHeight = 1;
    int m_lineHeight = 1;
    int m_lineCount = 1;
    int m_maxLines = 3;
    bool m_inputScrollBar = false;
    std::unique_ptr<CImageButton> m_sendButton;
};
