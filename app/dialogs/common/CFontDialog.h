// The font dialog: face, size and the bold, italic, underline and
// strikethrough styles of one font, with a live preview. The font being
// edited lives in one static LOGFONTW: the constructor copies the caller's
// font into it, and after OK it holds the choice. A height is matched to the
// offered sizes by its absolute value, and its sign is kept on store. GUI
// thread only.
#pragma once

#include "CAppModalDialog.h"

class CFontDialog : public CAppModalDialog {
public:
    // The sizes offered, in list order (font heights as stored, unscaled).
    static constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 20, 24, 28, 36};
    // The list entry chosen when the font's height is not offered (14).
    static constexpr int kDefaultSizeIndex = 5;

    CFontDialog(HWND parent, const LOGFONTW& font);
    ~CFontDialog() override;

    // The edited font; the choice after DoModal returned 1.
    static const LOGFONTW& GetFont();

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int DoDataExchange(int save) override;
    void OnInitDialog() override;
    int GetSoftKeyCap(int key, CJuxString& caption) override;

    // The font the preview shows (its height scaled to the screen); null
    // before the first preview.
    HFONT GetPreviewFont() const { return m_preview; }
    // The list entry for a height (kDefaultSizeIndex when none matches).
    static int SizeIndexFor(LONG height);
    // A height in screen pixels: sign(height) * ((|height| * dpi + 48) / 96).
    static LONG ScaledHeight(LONG height, int dpi);

private:
    // The static font with the controls' values taken as a store takes them.
    LOGFONTW FontFromControls() const;
    void UpdatePreview();

    HFONT m_preview = nullptr;
};
