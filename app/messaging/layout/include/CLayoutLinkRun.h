// A run of link text: drawn in the scheme's link colour and underlined; a
// tap opens the whole link (a wrapped link has a run per line, each knowing
// the whole link). A link starting with "w" opens with "http://" in front.
#pragma once

#include "CLayoutTextRun.h"

class CLayoutLinkRun : public CLayoutTextRun {
public:
    CLayoutLinkRun(const RECT& rect, const WCHAR* text, int start, int len, ILayoutHost* host, const int* widths,
                   int linkStart, int linkLength);

    int GetType() const override { return 8; }
    bool OnTap(const POINT& pt) override;

protected:
    COLORREF PlainColor(HDC dc) override;
    void Decorate(HDC dc, int left, int right, int bottom, COLORREF color) override;

private:
    int m_linkStart;
    int m_linkLength;
};
