// A message entry of the chat log: a header and a body. Incoming entries
// carry message id 0; an outgoing entry's id finds it when its delivery
// acknowledgement arrives.
#pragma once

#include <memory>
#include <string>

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

    // Keeps only the texts, the picture and the rectangle: header and body
    // with their lines, runs and width arrays go until Expand makes them
    // again and lays them out in the same place. False (and nothing changes)
    // while the body shows smiley pictures.
    bool Compact();
    void Expand();
    bool IsCompact() const { return m_compact; }

    int GetMessageId() const { return m_messageId; }
    void SetImage(int image);
    // Header and body, made again first when compacted.
    CLayoutHeader* GetHeader();
    CLayoutMessageText* GetBody();
    // The body as it stands: null while compacted (it then shows no smileys).
    CLayoutMessageText* GetLaidOutBody() const { return m_body.get(); }

private:
    bool HeaderShown() const;
    void Restore();
    // Carries a cursor that left the header forwards into the body.
    POINT& EnterBody(POINT& result, int move, const POINT& caret, HDC& dc);
    // Carries a cursor that left the body backwards into the header.
    POINT& EnterHeader(POINT& result, int move, const POINT& caret, HDC& dc);

    int m_messageId;
    bool m_outgoing;
    bool m_compact = false;
    // While compacted: what the header and body are made from again.
    int m_image = 0;
    std::u16string m_name;
    std::u16string m_time;
    std::u16string m_text;
    std::unique_ptr<CLayoutHeader> m_header;
    std::unique_ptr<CLayoutMessageText> m_body;
};
