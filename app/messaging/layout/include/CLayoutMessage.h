// A message entry of the chat log: a header and a body. Incoming entries
// carry message id 0; an outgoing entry's id finds it when its delivery
// acknowledgement arrives.
#pragma once

#include <memory>

#include "CLayoutBlock.h"

class CLayoutHeader;
class CLayoutMessageText;

class CLayoutMessage : public CLayoutBlock {
public:
    CLayoutMessage(int messageId, int image, const WCHAR* name, const WCHAR* timeText, const WCHAR* text, bool outgoing,
                   ILayoutHost* host, bool noSmileys);
    ~CLayoutMessage() override;

    int GetType() const override { return 2; }
    void Draw(HDC& dc, int scroll) override;
    void SetSelection(const POINT& from, const POINT& to, HDC& dc) override;
    void ClearSelection() override;
    void AppendSelectedText(std::u16string& buffer) override;
    bool OnTap(const POINT& pt) override;
    POINT& HitTest(POINT& result, const POINT& pt, HDC& dc) override;
    void ResetCursor() override;
    POINT& MoveCursor(POINT& result, int move, HDC& dc) override;
    RECT& Layout(RECT& rect) override;
    int Find(const WCHAR* needle, const FindOptions& options, HDC& dc) override;
    void ResetFind() override;
    void AppendText(std::u16string& buffer) override;
    void ShiftY(int dy) override;

    int GetMessageId() const { return m_messageId; }
    CLayoutHeader* GetHeader() const { return m_header.get(); }
    CLayoutMessageText* GetBody() const { return m_body.get(); }

private:
    bool HeaderShown() const;
    // Carries a cursor that left the header forwards into the body.
    POINT& EnterBody(POINT& result, int move, const POINT& caret, HDC& dc);
    // Carries a cursor that left the body backwards into the header.
    POINT& EnterHeader(POINT& result, int move, const POINT& caret, HDC& dc);

    int m_messageId;
    std::unique_ptr<CLayoutHeader> m_header;
    std::unique_ptr<CLayoutMessageText> m_body;
};
