/*
 * Builds the log's default fonts once and deletes them with the object, so the handles in
 * m_options must not be used after it is gone.
 */
#include "CChatLogDefaults.h"

#include <cstdlib>

#include "HIDPI.h"

HFONT CChatLogDefaults::MakeFont(int height, int weight)
{
    LOGFONTW font{};
    const int scaled = (std::abs(height) * g_HIDPI_LogPixelsY + 48) / 96;
    // The sign stays outside the rounding: 12 at 144 dpi gives (1728 + 48) / 96 = 18, and -12
    // gives -18.
    font.lfHeight = height < 0 ? -scaled : scaled;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    const WCHAR face[] = u"Tahoma";
    for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i)
        font.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&font);
}

CChatLogDefaults::CChatLogDefaults()
{
    m_options.nameFont = MakeFont(12, FW_BOLD);
    m_options.timeFont = MakeFont(12, FW_NORMAL);
    m_options.textFont = MakeFont(m_options.textFontHeight, FW_NORMAL);
}

CChatLogDefaults::~CChatLogDefaults()
{
    DeleteObject(m_options.nameFont);
    DeleteObject(m_options.timeFont);
    DeleteObject(m_options.textFont);
}
