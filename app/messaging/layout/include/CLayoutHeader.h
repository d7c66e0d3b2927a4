// The header of a message entry: its picture (the message icon, later the
// delivery mark), the sender's name and the time text as the settings ask,
// and " :" after them when the body continues on the header's last line.
#pragma once

#include "CLayoutLabel.h"

class CLayoutMessage;

class CLayoutHeader : public CLayoutLabel {
public:
    CLayoutHeader(int image, const WCHAR* name, const WCHAR* timeText, bool outgoing, ILayoutHost* host,
                  CLayoutMessage* owner);

    int GetType() const override { return 3; }
    void AppendText(std::u16string& buffer) override;
    // The copy-all form of a header with these texts.
    static void AppendTextOf(const ChatLogOptions& o, const std::u16string& name, const std::u16string& time,
                             std::u16string& buffer);
    void ClearSelection() override;
    void ShiftY(int dy) override;

    // Where the text ends on the last line, from the header's left edge.
    int GetTextEndX();
    void GetLastLineSpan(int& top, int& bottom);
    bool HasColon() const { return m_colonFont >= 0; }
    bool IsColonSelected() const { return m_colonSelected != 0; }
    const RECT& GetColonRect() const { return m_colon; }

protected:
    bool ShowFirst() override { return m_host->GetOptions().showNames != 0; }
    bool ShowSecond() override { return m_host->GetOptions().showTime != 0; }
    int Gap() override;
    COLORREF TextColor() override;
    void LayoutExtra() override;
    void DrawExtra(HDC dc, int scroll) override;
    void SelectExtra(const POINT& upper, const POINT& lower) override;
    void AppendSelectedExtra(std::u16string& buffer) override;
    int ExtraBottom() override;
    bool BodyContinuesLastLine() override;
    int TextEnd() override;

private:
    HFONT ColonFont();

    CLayoutMessage* m_owner;
    int m_outgoing;
    RECT m_colon{0, 0, 0, 0};
    int m_colonFont = -1;  // -1 none, 0 name font, 1 time font
    int m_colonSelected = 0;
};
