/*
 * Realises a font description on first use and keeps the face, realising a screen-scaled font
 * again once the density changes.
 */
#include "Font.h"

#include <cstdlib>

#include "DeviceContext.h"

namespace jux::gdi {

LOGFONTW Font::Effective() const {
    LOGFONTW scaled = m_description;
    if (m_scaled) {
        LONG h = scaled.lfHeight;
        // Adding 48 rounds to nearest: 13 at 144 dpi gives (1872 + 48) / 96 = 20.
        LONG magnitude = (std::abs(h) * ScreenDpi() + 48) / 96;
        scaled.lfHeight = h < 0 ? -magnitude : magnitude;
    }
    return scaled;
}

FontFace* Font::Face() {
    if (!m_scaled) {
        if (!m_face) m_face = FontEngine::Instance().Realize(m_description);
        return m_face.get();
    }
    int dpi = ScreenDpi();
    if (!m_face || dpi != m_dpi) {
        m_face = FontEngine::Instance().Realize(Effective());
        m_dpi = dpi;
    }
    return m_face.get();
}

}  // namespace jux::gdi
