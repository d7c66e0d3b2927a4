// An info line (a service message): a picture and two texts, always shown.
#pragma once

#include "CLayoutLabel.h"

class CLayoutInfo : public CLayoutLabel {
public:
    CLayoutInfo(int image, const WCHAR* first, const WCHAR* second, ILayoutHost* host);

    int GetType() const override { return 9; }
    void AppendText(std::u16string& buffer) override;

protected:
    bool ShowFirst() override { return true; }
    bool ShowSecond() override { return true; }
    int Gap() override { return 0; }
    COLORREF TextColor() override;
};
