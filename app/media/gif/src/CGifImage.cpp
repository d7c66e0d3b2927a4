/*
 * Owns the frames through raw pointers, so an added frame must come from new and must not be
 * deleted elsewhere.
 */
#include "CGifImage.h"

CGifImage::~CGifImage() { FreeFrames(); }

CGifFrame* CGifImage::GetFrame(int index) const {
    return index >= 0 && index < GetFrameCount() ? m_frames[static_cast<size_t>(index)] : nullptr;
}

void CGifImage::AddFrame(CGifFrame* frame) { m_frames.push_back(frame); }

void CGifImage::FreeFrames() {
    for (CGifFrame* frame : m_frames) {
        delete frame;
    }
    m_frames.clear();
}
