// Cuts a connection's byte stream into whole FLAP frames. A header is kept
// while its data is still on the way; a frame is read in one piece into a
// buffer of its own length.
#pragma once

#include <windows.h>

#include <functional>

#include "IFlapSource.h"

class CFlapReader {
public:
    enum class Result { Ok, BadHeader };

    // Gets one whole frame (header included); returns false to stop reading
    // (the connection went away).
    using FrameHandler = std::function<bool(const BYTE* frame, int length)>;

    // Hands every whole frame the source holds to the handler, in order.
    // BadHeader when a header does not start with 0x2A: the stream is lost.
    Result Read(IFlapSource& source, const FrameHandler& onFrame);
    // Forgets a pending header (a new connection).
    void Reset() { m_headerRead = false; }
    bool HasPendingHeader() const { return m_headerRead; }

private:
    bool m_headerRead = false;
    BYTE m_header[6] = {};
};
