// The history viewer with a script that runs once it is up (then it closes)
// and its menu answered by the test instead of a tracked popup.
#pragma once

#include <functional>
#include <string>

#include <windows.h>

#include "CChatLogView.h"
#include "CHistoryDlg.h"
#include "CMenuInfo.h"
#include "HistoryIds.h"
#include "jux/Utf8.h"

inline constexpr UINT kRunScript = WM_APP + 1;

class ScriptedViewer : public CHistoryDlg {
public:
    using CHistoryDlg::CHistoryDlg;

    std::function<void(ScriptedViewer&)> script;
    int menuAnswer = 0;
    int menusShown = 0;

    void OnInitDialog() override
    {
        CHistoryDlg::OnInitDialog();
        PostMessageW(GetHwnd(), kRunScript, 0, 0);
    }
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript) {
            if (script)
                script(*this);
            EndDialog(IDCANCEL);
            return 1;
        }
        return CHistoryDlg::DialogProc(hwnd, message, wParam, lParam);
    }
    void Click(int id) { SendMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void SetFindText(const char16_t* text) { SetDlgItemTextW(GetHwnd(), IDC_HISTORY_FIND_TEXT, text); }
    std::string MenuLabel()
    {
        CMenuInfo menu;
        FillMenu(menu);
        return jux::ToUtf8(menu[0].text.GetUnits(), static_cast<size_t>(menu[0].text.GetLength()));
    }
    // The view's top edge in the dialog's client area.
    int ViewTop()
    {
        RECT r{};
        GetWindowRect(*GetView(), &r);
        MapWindowPoints(nullptr, GetHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r.top;
    }

protected:
    int TrackMenu(HMENU, int, int) override
    {
        ++menusShown;
        return menuAnswer;
    }
};
