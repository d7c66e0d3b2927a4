/*
 * Shows the about box as a modal dialog with a title, a build number and a long text. OnInitDialog
 * makes the title font, fills in the texts and lays them out; later size changes run the same
 * LayoutTexts again, which works from the controls' present positions. The long text is put
 * together from fixed parts and the protocols the program has at that moment. The title font is
 * kept until the dialog object goes.
 */
#include "CAboutDialog.h"

#include <algorithm>
#include <cstdio>

#include "CProgram.h"
#include "HIDPI.h"
#include "CProtocolsManager.h"
#include "ProgramIds.h"
#include "ProgramText.h"

namespace {

constexpr char16_t kRights[] =
    u"Copyright (c) The Jux developers\r\n"
    u"All rights reserved.\r\n"
    u"\r\n";

constexpr char16_t kLegal[] =
    u"Jux is provided as is, without warranty of any kind. Vup and Jabber are the names of their "
    u"networks; their use here names the networks only.";

constexpr char16_t kCredits[] =
    u"Programming:\r\n"
    u"The Jux team\r\n"
    u"\r\n"
    u"Design and pictures:\r\n"
    u"The Jux team\r\n"
    u"\r\n"
    u"Translations:\r\n"
    u"The translators of the language packs\r\n"
    u"\r\n";

}  // namespace

CJuxString CAboutDialog::BuildText(CProtocolsManager* protocols)
{
    CJuxString text(kRights);
    text += ProgramText(TXT_LEGAL, kLegal);
    text += CJuxString(u"\r\n\r\n");
    text += CJuxString(kCredits);
    // Without a protocols manager the count is 0 and the text goes straight from the credits to
    // the thanks.
    int count = protocols ? protocols->GetProtocolCount() : 0;
    for (int i = 0; i < count; ++i) {
        Protocols::ProtocolInfo info = protocols->GetProtocolByIndex(i);
        text += info.name + CJuxString(u" protocol:\r\n") + info.spare + CJuxString(u" ") + info.authors +
                CJuxString(u"\r\n\r\n");
    }
    text += CJuxString(u"Thanks to All!");
    return text;
}

CAboutDialog::CAboutDialog(HWND parent)
    : CAppModalDialog(parent, IDD_ABOUT, IDR_ABOUT_SOFTKEYS, 0)
{
}

CAboutDialog::~CAboutDialog()
{
    // WM_SETFONT doesn't hand the font over to the label, so the dialog has to delete it itself.
    if (m_titleFont)
        DeleteObject(m_titleFont);
}

INT_PTR CAboutDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORSTATIC && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_ABOUT_TITLE)
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0x41, 0x41, 0x41));
    // LayoutTexts finds its controls through m_hDlg, so a WM_SIZE that comes before the handle is
    // set is passed over.
    if (message == WM_SIZE && m_hDlg)
        LayoutTexts();
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}

void CAboutDialog::OnChangeWindowSize()
{
    CAppModalDialog::OnChangeWindowSize();
    LayoutTexts();
}

void CAboutDialog::LayoutTexts()
{
    const RECT client = ClientAboveSoftKeys();
    for (int id : {IDC_ABOUT_TITLE, IDC_ABOUT_BUILD}) {
        HWND label = GetDlgItem(m_hDlg, id);
        RECT r{};
        GetWindowRect(label, &r);
        MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&r), 2);
        // The left margin is repeated on the right: a client 240 wide and a left of 8 give a width
        // of 224.
        SetWindowPos(label, nullptr, r.left, r.top, client.right - 2 * r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND text = GetDlgItem(m_hDlg, IDC_ABOUT_TEXT);
    RECT r{};
    GetWindowRect(text, &r);
    MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&r), 2);
    const int width = client.right - 2 * r.left;
    SetWindowPos(text, nullptr, r.left, r.top, width, client.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // No line cut in half at the bottom: the height drops to whole lines.
    HDC dc = GetDC(text);
    // A fresh DC holds the system font, so the control's own font must be selected to measure its
    // line height; the old one goes back before the release.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    RECT area{};
    SendMessageW(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const int line = metrics.tmHeight > 0 ? metrics.tmHeight : 1;
    // An area 105 high with lines of 16 has 9 to spare, so the control shrinks by 9 and shows 6
    // whole lines.
    const int spare = (area.bottom - area.top) % line;
    if (spare > 0)
        SetWindowPos(text, nullptr, 0, 0, width, client.bottom - r.top - spare,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAboutDialog::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();
    LOGFONTW font{};
    // Scales a height of 24 at 96 dpi to the screen, with 48 added for rounding: 144 dpi gives 36.
    font.lfHeight = (g_HIDPI_LogPixelsX * 24 + 48) / 96;
    font.lfWeight = FW_BOLD;
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    m_titleFont = CreateFontIndirectW(&font);
    SendDlgItemMessageW(m_hDlg, IDC_ABOUT_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont), TRUE);
    char build[32];
    std::snprintf(build, sizeof build, "Build: %.4d", kBuild);
    SetDlgItemTextW(m_hDlg, IDC_ABOUT_BUILD, CJuxString(build, 65001));
    CProgram* program = CProgram::Instance();
    SetDlgItemTextW(m_hDlg, IDC_ABOUT_TEXT, BuildText(program ? program->Protocols() : nullptr));
    LayoutTexts();
}

int CAboutDialog::GetSoftKeyCap(int key, CJuxString& text)
{
    if (key == 0)
        return LookUpProgramText(TXT_OK, text) ? 1 : 0;
    if (key == 1) {
        // Key 1 has an empty caption yet still reports 1, while keys other than 0 and 1 report 0.
        text = CJuxString();
        return 1;
    }
    return 0;
}

void ShowAboutDialog(HWND parent)
{
    CAboutDialog dialog(parent);
    dialog.DoModal();
}
