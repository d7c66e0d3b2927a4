/*
 * Edits one LOGFONTW held in a file static, which the constructor fills from the caller's font.
 * OnInitDialog fills the face and size lists and selects the entries matching that font, while
 * DoDataExchange sets the style boxes. A change in a control only rebuilds the preview:
 * FontFromControls combines the static font with the controls' values, and UpdatePreview scales a
 * copy for the screen. The static itself is replaced only when DoDataExchange is called to save,
 * by the same FontFromControls, so preview and stored font agree apart from the scaled height.
 */
#include "CFontDialog.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "CommonDialogText.h"
#include "CommonDialogIds.h"
#include "ControlHelpers.h"
#include "HIDPI.h"

namespace {

constexpr int kOkCancelMenu = 138;
// Shared by all instances: constructing another dialog overwrites the choice GetFont returns, and
// the reference it gave out then shows the new font.
LOGFONTW s_font{};

int AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM combo)
{
    HWND box = reinterpret_cast<HWND>(combo);
    // A family that several character sets list comes once.
    if (SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(font->lfFaceName)) ==
        CB_ERR)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
    // A non-zero value keeps the enumeration going.
    return 1;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

CFontDialog::CFontDialog(HWND parent, const LOGFONTW& font) : CAppModalDialog(parent, IDD_FONT, kOkCancelMenu, 0)
{
    s_font = font;
}

CFontDialog::~CFontDialog()
{
    // Only the latest preview font is left to delete here; UpdatePreview frees each earlier one as
    // it replaces it.
    if (m_preview)
        DeleteObject(m_preview);
}

const LOGFONTW& CFontDialog::GetFont() { return s_font; }

int CFontDialog::GetSoftKeyCap(int key, CJuxString& caption) { return OkCancelSoftKeyCap(key, caption); }

// Compares without the sign, so -16 and 16 both give index 6. A height that is not offered, such
// as 13, gives index 5, and a later store then writes 14.
int CFontDialog::SizeIndexFor(LONG height)
{
    long size = std::labs(static_cast<long>(height));
    for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i) {
        if (kSizes[i] == size)
            return i;
    }
    return kDefaultSizeIndex;
}

LONG CFontDialog::ScaledHeight(LONG height, int dpi)
{
    // The sign is taken off first so that both kinds of height round alike: -12 at 131 dpi gives
    // (1572 + 48) / 96 = 16, then -16. Adding 48 to the negative product would give -15. The wide
    // type keeps the product from overflowing.
    long long size = std::llabs(static_cast<long long>(height));
    LONG scaled = static_cast<LONG>((size * dpi + 48) / 96);
    return height < 0 ? -scaled : scaled;
}

int CFontDialog::DoDataExchange(int save)
{
    if (save) {
        s_font = FontFromControls();
    } else {
        // Only a weight of exactly FW_BOLD ticks the box. Any other weight shows unticked and is
        // stored as FW_NORMAL if it stays so.
        CheckDlgButton(m_hDlg, IDC_FONT_BOLD, s_font.lfWeight == FW_BOLD ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hDlg, IDC_FONT_ITALIC, s_font.lfItalic ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hDlg, IDC_FONT_UNDERLINE, s_font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hDlg, IDC_FONT_STRIKEOUT, s_font.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    }
    return CAppModalDialog::DoDataExchange(save);
}

void CFontDialog::OnInitDialog()
{
    CAppModalDialog::OnInitDialog();
    SetDialogLabels(m_hDlg, {{IDC_FONT_FACE_LABEL, 217, u"Font:"},
                             {IDC_FONT_SIZE_LABEL, 218, u"Size:"},
                             {IDC_FONT_BOLD_LABEL, 219, u"Bold"},
                             {IDC_FONT_ITALIC_LABEL, 220, u"Italic"},
                             {IDC_FONT_UNDERLINE_LABEL, 221, u"Underline"},
                             {IDC_FONT_STRIKEOUT_LABEL, 222, u"Strikethrough"},
                             {IDC_FONT_PREVIEW, 223, u"AaBbCcDd"}});

    HWND faces = GetDlgItem(m_hDlg, IDC_FONT_FACE);
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesW(screen, nullptr, AddFace, reinterpret_cast<LPARAM>(faces));
    ReleaseDC(nullptr, screen);
    // One element longer than lfFaceName, so the text is terminated even when the name fills the
    // whole field.
    WCHAR face[LF_FACESIZE + 1] = {};
    std::memcpy(face, s_font.lfFaceName, sizeof s_font.lfFaceName);
    // The face is matched exactly, case included.
    int count = static_cast<int>(SendMessageW(faces, CB_GETCOUNT, 0, 0));
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
        WCHAR name[256] = {};
        if (SendMessageW(faces, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 256 &&
            SendMessageW(faces, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name)) != CB_ERR &&
            std::u16string_view(name) == std::u16string_view(face))
            found = i;
    }
    // A face that is not installed falls back to the first entry, which a store then takes as the
    // choice.
    SendMessageW(faces, CB_SETCURSEL, static_cast<WPARAM>(found < 0 ? 0 : found), 0);

    HWND sizes = GetDlgItem(m_hDlg, IDC_FONT_SIZE);
    for (int size : kSizes) {
        std::u16string text;
        for (char c : std::to_string(size))
            text += static_cast<char16_t>(c);
        SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(sizes, CB_SETCURSEL, static_cast<WPARAM>(SizeIndexFor(s_font.lfHeight)), 0);

    // Has to come last, because the preview is built from the selections made above.
    UpdatePreview();
}

LOGFONTW CFontDialog::FontFromControls() const
{
    // Starting from the static font keeps the fields that have no control here, such as the
    // character set.
    LOGFONTW font = s_font;
    HWND faces = GetDlgItem(m_hDlg, IDC_FONT_FACE);
    LRESULT face = SendMessageW(faces, CB_GETCURSEL, 0, 0);
    if (face != CB_ERR) {
        WCHAR name[256] = {};
        if (SendMessageW(faces, CB_GETLBTEXTLEN, static_cast<WPARAM>(face), 0) < 256)
            SendMessageW(faces, CB_GETLBTEXT, static_cast<WPARAM>(face), reinterpret_cast<LPARAM>(name));
        // The old name is cleared first so that no tail of a longer one remains. At most 31
        // characters are copied, which leaves the last element as the terminator.
        std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
        for (int i = 0; i < LF_FACESIZE - 1 && name[i]; ++i)
            font.lfFaceName[i] = name[i];
    }
    LRESULT size = SendDlgItemMessageW(m_hDlg, IDC_FONT_SIZE, CB_GETCURSEL, 0, 0);
    // With no selection the index is CB_ERR, which is negative, so the height stays as it was.
    if (size >= 0 && size < static_cast<LRESULT>(std::size(kSizes))) {
        // A character height (negative) stays one.
        font.lfHeight = s_font.lfHeight < 0 ? -kSizes[size] : kSizes[size];
    }
    font.lfWeight = Checked(m_hDlg, IDC_FONT_BOLD) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = Checked(m_hDlg, IDC_FONT_ITALIC) ? 1 : 0;
    font.lfUnderline = Checked(m_hDlg, IDC_FONT_UNDERLINE) ? 1 : 0;
    font.lfStrikeOut = Checked(m_hDlg, IDC_FONT_STRIKEOUT) ? 1 : 0;
    return font;
}

void CFontDialog::UpdatePreview()
{
    LOGFONTW font = FontFromControls();
    font.lfHeight = ScaledHeight(font.lfHeight, g_HIDPI_LogPixelsY);
    HFONT created = CreateFontIndirectW(&font);
    HWND preview = GetDlgItem(m_hDlg, IDC_FONT_PREVIEW);
    // The control gets the new font before the old one is deleted; the other way round it would
    // still hold a deleted font.
    SendMessageW(preview, WM_SETFONT, reinterpret_cast<WPARAM>(created), TRUE);
    if (m_preview)
        DeleteObject(m_preview);
    m_preview = created;
    InvalidateRect(preview, nullptr, TRUE);
}

INT_PTR CFontDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        bool style = code == BN_CLICKED && (id == IDC_FONT_BOLD || id == IDC_FONT_ITALIC ||
                                            id == IDC_FONT_UNDERLINE || id == IDC_FONT_STRIKEOUT);
        bool list = code == CBN_SELCHANGE && (id == IDC_FONT_FACE || id == IDC_FONT_SIZE);
        if (style || list)
            UpdatePreview();
    }
    return CAppModalDialog::DialogProc(hwnd, message, wParam, lParam);
}
