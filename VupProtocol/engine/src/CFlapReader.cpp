/*
 * Cuts a byte stream into whole frames and hands them one by one to a handler. The header stays in
 * m_header between calls, so a frame whose data arrives later is resumed instead of being read
 * again.
 */
#include "CFlapReader.h"

#include <vector>

#include "CFlapPacket.h"

CFlapReader::Result CFlapReader::Read(IFlapSource& source, const FrameHandler& onFrame)
{
    int available = source.Available();
    for (;;) {
        if (!m_headerRead) {
            if (available < CFlapPacket::HeaderSize)
                return Result::Ok;
            if (source.Read(m_header, CFlapPacket::HeaderSize) < CFlapPacket::HeaderSize)
                return Result::Ok;
            m_headerRead = true;
        } else {
            // The kept header has already left the source, so its size is added back to compare
            // available with the whole frame length.
            available += CFlapPacket::HeaderSize;
        }

        CFlapPacket header;
        if (!header.Unpack(m_header, CFlapPacket::HeaderSize)) {
            m_headerRead = false;
            return Result::BadHeader;
        }
        const int length = CFlapPacket::HeaderSize + header.GetDataLength();
        if (available < length)
            return Result::Ok;  // the header waits for its data

        std::vector<BYTE> frame(static_cast<size_t>(length));
        std::copy(m_header, m_header + CFlapPacket::HeaderSize, frame.begin());
        const int data = length - CFlapPacket::HeaderSize;
        if (data > 0 && source.Read(frame.data() + CFlapPacket::HeaderSize, data) < data) {
            m_headerRead = false;  // the source lost bytes it announced
            return Result::Ok;
        }
        m_headerRead = false;
        available -= length;
        // A false return stops the loop; the following bytes stay in the source for a later call.
        if (!onFrame(frame.data(), length))
            return Result::Ok;
    }
}
