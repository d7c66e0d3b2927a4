// The extended-status picker: a full-screen dialog with the title and
// description edits above a grid of the 36 pictures (0: none, 1 to 35).
// Moving the selection shows that status's texts; OK stores the edits into
// the list for the selected status, Cancel leaves the list alone. DoModal
// returns 1 after OK and 2 after Cancel; GetCurrent is then the choice.
#pragma once

#include "CJuxArray.h"
#include "CJuxModalDialog.h"
#include "XStatusList.h"

class CXStatusPictureList;

class CXStatusDialog : public CJuxModalDialog {
public:
    // list and images are not owned and must outlive the dialog. A number
    // outside 0 to 35 starts as 0.
    CXStatusDialog(HWND parent, XStatusList* list, int current, const CJuxArray<int>* images);
    ~CXStatusDialog() override;
    CXStatusDialog(const CXStatusDialog&) = delete;
    CXStatusDialog& operator=(const CXStatusDialog&) = delete;

    int GetCurrent() const { return m_current; }
    CXStatusPictureList* GetPictureList() const { return m_pictures; }

    // The longest text stored from an edit.
    static constexpr int MaxText = 255;

protected:
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitDialog() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;
    HBRUSH GetBkBrush() override;

private:
    void FitEdits();
    void ShowTexts();
    void LayoutPictures();
    CJuxString EditText(int id) const;

    CXStatusPictureList* m_pictures = nullptr;
    int m_current;
    XStatusList* m_list;
    const CJuxArray<int>* m_images;
};
