/*
 * Shows one contact's saved messages in a chat log view, with a find panel and a popup menu around
 * it. OnInitDialog creates the view and then calls Refresh, which counts the messages and hands
 * the view a source to page from. Soft keys and the find button arrive as commands in DialogProc,
 * while a menu choice comes back from TrackMenu and goes to RunCommand. The view gets its options
 * and fonts from members of the dialog, so it has to go before them.
 */
#include "CHistoryDlg.h"

#include <cstdio>
#include <vector>

#include "CAppearanceManager.h"
#include "CChatLogView.h"
#include "CHistoryChatSource.h"
#include "CHistoryStore.h"
#include "CMenuInfo.h"
#include "CMsgWindowSettings.h"
#include "CommonDialogs.h"
#include "ClPopupMenus.h"
#include "HIDPI.h"
#include "HistoryChatItems.h"
#include "HistoryIds.h"
#include "HistoryTextFile.h"
#include "VolumeKeyHook.h"

namespace {

// Skin pictures of the menu.
constexpr int kPictureHistory = 33;
constexpr int kPictureRefresh = 54;
constexpr int kPictureSaveAs = 55;
constexpr int kPictureDelete = 56;
constexpr int kPictureClose = 60;

// These are shown and hidden together by ToggleFindPanel; a control added to the panel has to be
// listed here too.
const int kPanelControls[] = {IDC_HISTORY_FIND_LABEL,  IDC_HISTORY_FIND_TEXT,        IDC_HISTORY_FIND_GO,
                              IDC_HISTORY_WHOLE_WORD, IDC_HISTORY_WHOLE_WORD_LABEL, IDC_HISTORY_MATCH_CASE,
                              IDC_HISTORY_MATCH_CASE_LABEL};

// False without an appearance manager or when it has no such string; the callers then use their
// built-in text.
bool LanguageText(int id, CJuxString& text)
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    return appearance && appearance->GetString(id, text);
}

CJuxString Text(int id, const char16_t* fallback)
{
    CJuxString text;
    return LanguageText(id, text) ? text : CJuxString(fallback);
}

CMenuItemInfo Command(int id, const CJuxString& text, int picture)
{
    CMenuItemInfo item(text, static_cast<DWORD>(id), 0);
    item.icons.Append(picture);
    return item;
}

}  // namespace

CHistoryDlg::CHistoryDlg(HWND parent, IChatLogOwner* page, int contact, const HistoryViewerContext& context)
    : CAppModalDialog(parent, IDD_HISTORY, IDR_HISTORY_SOFTKEYS, 0), m_page(page), m_contact(contact),
      m_context(context)
{
    // Without settings the fonts stay null, and OnInitDialog passes the view no options at all
    // instead of m_options.
    if (CMsgWindowSettings* settings = m_context.settings) {
        m_options.showNames = settings->formatting.showNames;
        m_options.showTime = settings->formatting.showTime;
        m_options.textOnNewLine = settings->formatting.textOnNewLine;
        m_options.maxSmileys = settings->smilies.maxSmileys;
        m_options.caretLeftRight = settings->control.caretLeftRight;
        m_options.caretUpDown = settings->control.caretUpDown;
        m_options.textFontHeight = settings->textFont.lfHeight;
        // Fonts of its own: the message window's go when its settings change.
        m_fonts[0] = CMsgWindowSettings::CreateScaledFont(settings->headFont);
        m_fonts[1] = CMsgWindowSettings::CreateScaledFont(settings->head2Font);
        m_fonts[2] = CMsgWindowSettings::CreateScaledFont(settings->textFont);
        m_options.nameFont = m_fonts[0];
        m_options.timeFont = m_fonts[1];
        m_options.textFont = m_fonts[2];
    }
}

CHistoryDlg::~CHistoryDlg()
{
    // The flag decides, not the handle: null can be a genuine previous target that has to be put
    // back.
    if (m_volumeKeys)
        SetVolumeScrollTarget(m_previousVolumeTarget);
    // Members are destroyed only after this body, so without the reset the fonts below would be
    // deleted while the view still existed.
    m_view.reset();
    for (HFONT font : m_fonts) {
        if (font)
            DeleteObject(font);
    }
}

void CHistoryDlg::SetLabel(int control, int textId, const char16_t* fallback)
{
    SetDlgItemTextW(m_hDlg, control, Text(textId, fallback));
}

void CHistoryDlg::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();
    SetLabel(IDC_HISTORY_FIND_LABEL, 180, u"Find text:");
    SetLabel(IDC_HISTORY_WHOLE_WORD_LABEL, 181, u"Whole word");
    SetLabel(IDC_HISTORY_MATCH_CASE_LABEL, 182, u"Match case");
    m_view = std::make_unique<CChatLogView>(m_hInstance, m_hDlg, m_page, true,
                                            m_context.settings ? &m_options : nullptr);
    m_view->Create(ClientAboveSoftKeys());
    // Without settings the volume keys are taken.
    bool volumeKeys = m_context.settings ? m_context.settings->control.volumeForScroll != 0 : true;
    if (volumeKeys) {
        m_previousVolumeTarget = SetVolumeScrollTarget(m_hDlg);
        m_volumeKeys = true;
    }
    // Has to come after the view is made, since Refresh does nothing without one.
    Refresh();
}

int CHistoryDlg::GetSoftKeyCap(int key, CJuxString& caption)
{
    if (key == 0) {
        // The caption follows m_findVisible, which is why ToggleFindPanel calls SetSoftKeys after
        // it flips the flag.
        caption = m_findVisible ? Text(184, u"Find <") : Text(183, u"Find >");
        return 1;
    }
    if (key == 1) {
        caption = Text(211, u"Menu");
        return 1;
    }
    return 0;
}

INT_PTR CHistoryDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_HISTORY_FIND:
            ToggleFindPanel();
            return 1;
        case IDM_HISTORY_MENU:
            ShowMenu();
            return 1;
        case IDC_HISTORY_FIND_GO:
            // Other notifications of the button are consumed without a search.
            if (HIWORD(wParam) == BN_CLICKED)
                FindText();
            return 1;
        default:
            break;
        }
        break;
    case WM_VSCROLL:
        // The dialog, not the view, is the volume keys' target, so scroll messages that reach it
        // are passed on; they are dropped while the view has no window.
        if (m_view && static_cast<HWND>(*m_view))
            SendMessageW(*m_view, WM_VSCROLL, wParam, lParam);
        return 1;
    case WM_MEASUREITEM:
        // Zero in wParam means that a menu item is asked about; owner-drawn controls go to the
        // base class.
        if (wParam == 0 && lParam) {
            MeasureMenuItem(hwnd, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            return 1;
        }
        break;
    case WM_DRAWITEM:
        if (wParam == 0 && lParam) {
            DrawMenuItem(hwnd, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 1;
        }
        break;
    default:
        break;
    }
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

void CHistoryDlg::OnChangeWindowSize()
{
    if (!m_view || !m_hDlg)
        return;
    // With the panel open the log starts one scaled pixel below the match-case box, whose bottom
    // edge is taken as the end of the panel; otherwise it gets the whole area.
    RECT area = ClientAboveSoftKeys();
    if (m_findVisible) {
        RECT box{};
        if (GetWindowRect(GetDlgItem(m_hDlg, IDC_HISTORY_MATCH_CASE), &box)) {
            // The window rectangle is in screen coordinates and area in client ones, so its two
            // corners are mapped as points.
            MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&box), 2);
            area.top = box.bottom + HIDPI_ScaleY(1);
        }
    }
    m_view->MoveAndResize(area);
}

void CHistoryDlg::ToggleFindPanel()
{
    m_findVisible = !m_findVisible;
    for (int id : kPanelControls)
        ShowWindow(GetDlgItem(m_hDlg, id), m_findVisible ? SW_SHOW : SW_HIDE);
    // Comes after the flag is flipped, because the layout reads it to decide where the log starts.
    OnChangeWindowSize();
    SetSoftKeys();
    if (m_findVisible)
        SetFocus(GetDlgItem(m_hDlg, IDC_HISTORY_FIND_TEXT));
}

void CHistoryDlg::FindText()
{
    HWND edit = GetDlgItem(m_hDlg, IDC_HISTORY_FIND_TEXT);
    int length = GetWindowTextLengthW(edit);
    if (length <= 0 || !m_view)
        return;
    // One unit more than the text, for the terminator GetWindowTextW writes; the resize to the
    // returned length drops it again. "cat" takes 4 units and ends as 3.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    if (text.empty())
        return;
    FindOptions options;
    options.wholeWord = IsDlgButtonChecked(m_hDlg, IDC_HISTORY_WHOLE_WORD) == BST_CHECKED ? 1 : 0;
    options.matchCase = IsDlgButtonChecked(m_hDlg, IDC_HISTORY_MATCH_CASE) == BST_CHECKED ? 1 : 0;
    // Only the text decides between going on and starting anew: the same text continues with
    // FindNext, another one starts with Find. The check boxes are read each time, but changing
    // them does not restart the search.
    if (m_hasLastFind && m_lastFindText == text) {
        m_view->FindNext(m_lastFindText.c_str(), options);
        return;
    }
    m_lastFindText = text;
    m_hasLastFind = true;
    m_view->Find(m_lastFindText.c_str(), options);
}

void CHistoryDlg::Refresh()
{
    if (!m_view)
        return;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    m_view->Clear();
    CJuxString ownName = m_context.settings ? m_context.settings->formatting.ownName : CJuxString(u"I");
    // The view holds a window of the file's messages and pages through the
    // rest; a damaged file shows the messages read before the damage.
    int records = 0;
    CHistoryStore(m_context.services, m_context.programDir).CountHistory(m_contact, records, m_total);
    // Base 0 makes message n of the log message n of the file. The assignment destroys the
    // previous source, so SetSource has to follow before the view pages again.
    m_source = std::make_unique<CHistoryChatSource>(m_context.services, m_context.programDir, m_contact, 0, ownName);
    m_view->SetSource(m_source.get(), m_total);
    SetCursor(previous);
}

void CHistoryDlg::FillMenu(CMenuInfo& menu)
{
    CJuxString total;
    // Room for the longest int, -2147483648, and its terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d", m_total);
    // The number is put straight behind the translated text, which has to bring its own separator;
    // the built-in text gives "Total: 12" for 12 messages.
    if (LanguageText(185, total))
        total += CJuxString(number, 65001);
    else
        total = CJuxString(u"Total: ") + CJuxString(number, 65001);
    CMenuItemInfo label(CMenuItemInfo::Label, total);
    label.id = IDM_HISTORY_TOTAL;
    label.icons.Append(kPictureHistory);
    menu.Append(label);
    menu.Append(CMenuItemInfo(CMenuItemInfo::Separator));
    menu.Append(Command(IDM_HISTORY_REFRESH, Text(186, u"Refresh"), kPictureRefresh));
    menu.Append(Command(IDM_HISTORY_DELETE, Text(187, u"Delete"), kPictureDelete));
    menu.Append(Command(IDM_HISTORY_SAVE_AS, Text(188, u"Save as..."), kPictureSaveAs));
    menu.Append(CMenuItemInfo(CMenuItemInfo::Separator));
    menu.Append(Command(IDM_HISTORY_CLOSE, Text(213, u"Close"), kPictureClose));
}

void CHistoryDlg::ShowMenu()
{
    CMenuInfo menu;
    FillMenu(menu);
    int nextId = IDM_HISTORY_TOTAL;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    if (!popup)
        return;
    // Right and bottom edges at the top-right corner of the soft-key bar.
    RECT anchor{};
    // Without a soft-key bar the dialog's own rectangle gives the corner.
    if (!m_hMenuBar || !GetWindowRect(m_hMenuBar, &anchor))
        GetWindowRect(m_hDlg, &anchor);
    // The choice is returned rather than posted as a command, so the popup can be destroyed before
    // the command runs. Zero means nothing was chosen.
    int command = TrackMenu(popup, anchor.right, anchor.top);
    DestroyMenu(popup);
    if (command)
        RunCommand(command);
}

int CHistoryDlg::TrackMenu(HMENU menu, int x, int y)
{
    return static_cast<int>(
        TrackPopupMenuEx(menu, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD, x, y, m_hDlg, nullptr));
}

void CHistoryDlg::RunCommand(int id)
{
    switch (id) {
    case IDM_HISTORY_REFRESH:
        Refresh();
        break;
    case IDM_HISTORY_DELETE:
        DeleteAll();
        break;
    case IDM_HISTORY_SAVE_AS:
        SaveAs();
        break;
    case IDM_HISTORY_CLOSE:
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

// The file goes at once, without a question; when it cannot be deleted, the
// log shows what is still there.
void CHistoryDlg::DeleteAll()
{
    if (CHistoryStore(m_context.services, m_context.programDir).DeleteHistory(m_contact)) {
        // Refresh is skipped on this path, so the number the menu shows has to be reset here.
        m_total = 0;
        if (m_view)
            m_view->Clear();
        return;
    }
    Refresh();
}

bool CHistoryDlg::ChooseSavePath(CJuxString& path)
{
    // An accepted but empty path counts as a cancel.
    return RunFileBrowser(m_hDlg, u"*.txt;", false, path) && path.GetLength() != 0;
}

void CHistoryDlg::SaveAs()
{
    CJuxString path;
    if (!m_view || !ChooseSavePath(path))
        return;
    // The text comes from the view's GetText, not from the bytes of the history file.
    WriteHistoryText(path, m_view->GetText());
}

int ShowHistoryDialog(HWND parent, IChatLogOwner* page, int contact, const HistoryViewerContext& context)
{
    // The dialog lives on this stack frame until DoModal returns, so page and the settings in
    // context have to stay valid that long.
    CHistoryDlg dialog(parent, page, contact, context);
    return dialog.DoModal();
}
