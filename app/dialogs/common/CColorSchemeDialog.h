// The colour-scheme editor of one skin: its 21 colours in a list with a
// swatch each; "Change selected..." edits one with the colour chooser and
// "Change set..." resets them to the skin's own colour file, loads a colour
// file or saves them as one. The editor works on its own copy: Apply and OK
// hand it to the appearance manager, Cancel drops it. GUI thread only.
#pragma once

#include "CAppModalDialog.h"
#include "CJuxString.h"

class CColorSchemeDialog : public CAppModalDialog {
public:
    static constexpr int kEntries = 21;

    CColorSchemeDialog(HWND parent, const CJuxString& skin);
    ~CColorSchemeDialog() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int DoDataExchange(int save) override;
    void OnInitDialog() override;

    // A command of the "Change set..." menu (6000 to 6002).
    void RunSetCommand(int command);
    // Edits the selected entry with the colour chooser.
    void ChangeSelected();

    const COLORREF* GetColors() const { return m_colors; }

protected:
    // Tracks the "Change set..." popup; the chosen command, 0 for none.
    virtual int TrackMenu(HMENU menu, int x, int y);
    // The colour chooser over the colour; 1 with the choice in `color`.
    virtual int ChooseColor(COLORREF& color);
    // The file browser; 1 with the chosen path.
    virtual int ChooseFile(bool open, CJuxString& path);

private:
    void ShowSetMenu();
    void DrawRow(const DRAWITEMSTRUCT& item);
    void RepaintList();

    CJuxString m_skin;
    COLORREF m_colors[kEntries] = {};
};
