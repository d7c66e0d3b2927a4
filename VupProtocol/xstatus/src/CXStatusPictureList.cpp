/*
 * Draws the cells of the picker's grid through the appearance service, cell k taking entry k of
 * the array the dialog passed in. Without the service the cells stay blank and the base class's
 * background is used.
 */
#include "CXStatusPictureList.h"

#include "VupModule.h"
#include "XStatusPicker.h"

CXStatusPictureList::CXStatusPictureList(HWND parent, int count, int cellWidth, int cellHeight, int hGap, int vGap,
                                         const CJuxArray<int>* images)
    : CListImageCtrl(VupModuleInstance(), parent, count, cellWidth, cellHeight, hGap, vGap), m_images(images) {}

CXStatusPictureList::~CXStatusPictureList() = default;

HBRUSH CXStatusPictureList::GetBkBrush() {
    if (CImageService* images = XStatusPicker::GetImageService()) {
        return images->GetBackgroundBrush(0);
    }
    return CListImageCtrl::GetBkBrush();
}

void CXStatusPictureList::RedrawImage(int index, const RECT& cell, CJuxDrawContext* context) {
    CImageService* images = XStatusPicker::GetImageService();
    // With an empty array there is no last entry to fall back on, so nothing is drawn.
    if (!images || !context || !m_images || m_images->Count() == 0) {
        return;
    }
    // An index past the array's end gives its last entry.
    const int image = m_images->At(index);
    images->DrawImage(static_cast<unsigned>(image), context->hdc, cell.left, cell.top, cell.right, cell.bottom, true,
                      255);
}
