// The picker's grid of extended-status pictures: cell i shows the image
// service's picture whose index is entry i of the image array (the last
// entry for a cell past its end).
#pragma once

#include "CJuxArray.h"
#include "CListImageCtrl.h"

class CXStatusPictureList : public CListImageCtrl {
public:
    // images is not owned and must outlive the control.
    CXStatusPictureList(HWND parent, int count, int cellWidth, int cellHeight, int hGap, int vGap,
                        const CJuxArray<int>* images);
    ~CXStatusPictureList() override;

    using CListImageCtrl::GetColumns;
    using CListImageCtrl::GetRows;

protected:
    HBRUSH GetBkBrush() override;
    void RedrawImage(int index, const RECT& cell, CJuxDrawContext* context) override;

private:
    const CJuxArray<int>* m_images;
};
