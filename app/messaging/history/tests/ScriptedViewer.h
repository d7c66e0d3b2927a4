// The history viewer with a script that runs once it is up (then it closes),
// its menu answered by the test instead of a tracked popup, and "Save as..."
// writing beside the history file unless the test asks for the file browser.
#pragma once

#include <functional>
#include <string>

#include <windows.h>

#include "CChatLogView.h"
#include "CHistoryDlg.h"
#include "CMenuInfo.h"
#include "CHistoryStore.h"
#include "HistoryIds.h"
#include "HistoryTextFile.h"
#include "jux/Utf8.h"

inline constexpr UINT kRunScript = WM_APP + 1;

class ScriptedViewer : public CHistoryDlg {
public:

    std::function<void(ScriptedViewer&)> script;
    int menuAnswer = 0;
    int menusShown = 0;
    bool useFileBrowser = false;
    HistoryViewerContext context;
    int contact = 0;

    ScriptedViewer(HWND parent, IChatLogOwner* page, int contactId, const HistoryViewerContext& viewerContext)
        : CHistoryDlg(parent, page, contactId, viewerContext), context(viewerContext), contact(contactId)
    {
    }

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
    bool ChooseSavePath(CJuxString& path) override
    {
        if (useFileBrowser)
            return CHistoryDlg::ChooseSavePath(path);
        path = HistoryTextPath(CHistoryStore(context.services, context.programDir).GetHistoryPath(contact));
        return path.GetLength() != 0;
    }
    int TrackMenu(HMENU, int, int) override
    {
        ++menusShown;
        return menuAnswer;
    }
};
