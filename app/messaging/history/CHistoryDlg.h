// The history viewer: a full-screen modal dialog with every saved message of
// one contact in a chat log view, a find panel shown by the left soft key,
// and a menu with the number of messages, Refresh, Delete, Save as and Close.
//
// Opened from the message window's menu (with the contact's chat page, which
// then takes quotes from the log) and from the contact list (without one).
// The page must stay valid while the viewer runs; the fonts are the viewer's
// own copies of the settings' ones.
// While it is open and "VolumeForScroll" is on, the volume keys scroll its
// log; they go back to their previous target when it closes.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "CAppModalDialog.h"
#include "ChatLogOptions.h"
#include "IChatLogOwner.h"

namespace Services {
class CServicesManager;
}
class CChatLogView;
class CHistoryChatSource;
class CMsgWindowSettings;
class CMenuInfo;

// Where the viewer finds the history and the message window's settings.
struct HistoryViewerContext {
    Services::CServicesManager* services = nullptr;
    CJuxString programDir;                  // empty: the program file's folder
    CMsgWindowSettings* settings = nullptr;  // null: the defaults
};

class CHistoryDlg : public CAppModalDialog {
public:
    CHistoryDlg(HWND parent, IChatLogOwner* page, int contact, const HistoryViewerContext& context);
    ~CHistoryDlg() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitDialog() override;
    void OnChangeWindowSize() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;

    void Refresh();
    void ToggleFindPanel();
    void FindText();
    void ShowMenu();
    void FillMenu(CMenuInfo& menu);
    // A command of the menu (3001 Refresh ... 3004 Close).
    void RunCommand(int id);
    void DeleteAll();
    void SaveAs();

    CChatLogView* GetView() const { return m_view.get(); }
    int GetTotal() const { return m_total; }
    bool IsFindVisible() const { return m_findVisible; }

protected:
    // Tracks the popup and returns the chosen command (0: none).
    virtual int TrackMenu(HMENU menu, int x, int y);
    // The file "Save as..." writes, chosen in the file browser; false cancels.
    virtual bool ChooseSavePath(CJuxString& path);

private:
    void SetLabel(int control, int textId, const char16_t* fallback);

    IChatLogOwner* m_page;
    int m_contact;
    HistoryViewerContext m_context;
    ChatLogOptions m_options;
    HFONT m_fonts[3] = {};  // name, time, text
    std::unique_ptr<CHistoryChatSource> m_source;  // outlives the view
    std::unique_ptr<CChatLogView> m_view;
    int m_total = 0;
    bool m_findVisible = false;
    std::u16string m_lastFindText;
    bool m_hasLastFind = false;
    bool m_volumeKeys = false;
    HWND m_previousVolumeTarget = nullptr;
};

// Opens the viewer over parent until it is closed; the dialog's result.
int ShowHistoryDialog(HWND parent, IChatLogOwner* page, int contact, const HistoryViewerContext& context);
