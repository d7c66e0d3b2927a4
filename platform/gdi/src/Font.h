// A font handle: the description and the face it realises to.
#pragma once

#include "FontEngine.h"
#include "GdiObject.h"

namespace jux::gdi {

class Font : public GdiObject {
public:
    explicit Font(const LOGFONTW& description) : GdiObject(ObjectKind::Font), m_description(description) {}

    // Stock fonts are given for 96 dpi and follow the screen's density.
    void ScaleWithScreen() { m_scaled = true; }
    const LOGFONTW& Description() const { return m_description; }
    // The description with the height in pixels of the current screen.
    LOGFONTW Effective() const;
    // The realised face (null when no font at all is installed).
    FontFace* Face();

private:
    LOGFONTW m_description;
    bool m_scaled = false;
    int m_dpi = 0;
    std::shared_ptr<FontFace> m_face;
};

}  // namespace jux::gdi
