// Asks for the text sent with an authorization request. DoModal returns 1
// after OK and 2 after Cancel; GetReason then gives the text the user left
// (after OK, at most 255 characters) or the one given. Runs on the thread
// that opens it (the GUI thread).
#pragma once

#include "CJuxModalDialog.h"
#include "CJuxString.h"

class AuthRequestDialog : public CJuxModalDialog {
public:
    static constexpr int MaxText = 255;

    AuthRequestDialog(HWND parent, const CJuxString& reason);

    CJuxString GetReason() const { return m_reason; }

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int DoDataExchange(int save) override;
    void OnInitDialog() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;
    HBRUSH GetBkBrush() override;

private:
    CJuxString m_reason;
};
