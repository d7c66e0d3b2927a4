// A host for layout tests: a real window on the memory-only screen (device
// contexts, parent of the smiley windows) with a fixed-advance measurer, so
// that every position in a test can be worked out by hand:
//   name font 8 px a character, lines 14 high;
//   time font 6 px, lines 12 high;
//   text font 10 px, lines 16 high;
// the second unit of a surrogate pair adds nothing. Screen density 96 dpi:
// icons are 16 px, the header gap 5 px, entries 3 px apart.
//
// The smiley set: 0 ":-)" and ":)" (12 x 12), 1 ";-)" (12 x 12), 2 ":D" (20 x 30).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CAnimationManager.h"
#include "CHostDC.h"
#include "CLayoutDocument.h"
#include "CSmileySet.h"
#include "ColorScheme.h"
#include "HIDPI.h"
#include "ILayoutHost.h"
#include "SmileyFolder.h"

namespace LayoutTest {

class FixedHost : public ILayoutHost {
public:
    FixedHost();
    ~FixedHost();

    HWND GetHostWindow() override { return m_window; }
    HINSTANCE GetHostInstance() override { return nullptr; }
    HDC AcquireDC() override { return m_shared.Acquire(m_window); }
    void GiveBackDC() override { m_shared.Release(); }
    const ChatLogOptions& GetOptions() override { return options; }
    HFONT GetFont(LayoutFont) override { return nullptr; }
    int MeasureText(HDC dc, LayoutFont font, const WCHAR* text, int n, int* widths) override;
    COLORREF GetColor(int entry) override { return DefaultColorScheme.Get(entry); }
    CSmileySet* GetSmileys() override { return smileys ? m_set.get() : nullptr; }
    void DrawPicture(int image, HDC dc, const RECT& rect, BYTE alpha) override;
    void OpenLink(const WCHAR* target) override { opened.push_back(reinterpret_cast<const char16_t*>(target)); }
    int GetViewHeight() override { return viewHeight; }

    ChatLogOptions options;
    bool smileys = true;
    int viewHeight = 200;
    std::vector<std::u16string> opened;
    std::vector<int> pictures;  // images drawn

    HDC dc = nullptr;

private:
    AlertsTest::ProgramFolder m_folder;
    std::unique_ptr<CSmileySet> m_set;
    std::unique_ptr<CAnimationManager> m_animation;
    HWND m_window = nullptr;
    CSharedDC m_shared;
};

// Advance of the font in the fixed measurer.
inline int Advance(LayoutFont font) { return font == LayoutFont::Name ? 8 : font == LayoutFont::Time ? 6 : 10; }

inline ChatMessageItem Item(int kind, const char16_t* sender, const char16_t* time, const char16_t* text,
                            int messageId = 0, int image = 22)
{
    ChatMessageItem item{kind, messageId, image, CJuxString(sender), CJuxString(time), CJuxString(text)};
    return item;
}

inline std::u16string Copy(CLayoutElement& element)
{
    std::u16string text;
    element.AppendSelectedText(text);
    return text;
}

}  // namespace LayoutTest
