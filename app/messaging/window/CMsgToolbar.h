// The strip at the bottom of the message window: the smilies bar and the
// Select-smilies and Send buttons, each button shown by its option. GUI
// thread only; the message window creates and deletes it with "Show TB".
#pragma once

#include <memory>

#include "CWnd.h"

class CImageButton;
class CMessageWindow;
class CSmiliesBar;

class CMsgToolbar : public CWnd {
public:
    CMsgToolbar(CMessageWindow* owner, const RECT& rect);
    ~CMsgToolbar() override;

    // Places the bar and the buttons by the toolbar options.
    void Layout();

    CSmiliesBar* GetSmiliesBar() const { return m_smiliesBar.get(); }
    CImageButton* GetSmiliesButton() const { return m_smiliesButton.get(); }
    CImageButton* GetSendButton() const { return m_sendButton.get(); }

protected:
    void OnCreate() override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH GetBkBrush() override;

private:
    struct Places {
        RECT bar;
        RECT smilies;
        RECT send;
        bool showSmilies;
        bool showSend;
    };
    Places Measure() const;
    void MoveFocus(bool backwards);

    CMessageWindow* m_owner;
    std::unique_ptr<CSmiliesBar> m_smiliesBar;
    std::unique_ptr<CImageButton> m_smiliesButton;
    std::unique_ptr<CImageButton> m_sendButton;
};
