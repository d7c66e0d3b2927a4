/*
 * Wraps a pair of zlib streams, one for each direction of a connection. Init must succeed before
 * Compress or Inflate will work, and End releases both streams. Compress pushes its output through
 * a send callback, while Inflate pulls input through a read callback and keeps unread input and
 * m_readMore between calls.
 */
#include "StreamCompression.h"

StreamCompression::~StreamCompression()
{
    End();
}

bool StreamCompression::Init()
{
    // Frees the streams of an earlier Init before they are overwritten.
    End();
    m_deflate = z_stream{};
    m_inflate = z_stream{};
    if (deflateInit(&m_deflate, 9) != Z_OK)
        return false;
    if (inflateInit(&m_inflate) != Z_OK) {
        // m_started is still false here, so End would not release this stream.
        deflateEnd(&m_deflate);
        return false;
    }
    m_started = true;
    m_readMore = true;
    return true;
}

void StreamCompression::End()
{
    if (m_started) {
        deflateEnd(&m_deflate);
        inflateEnd(&m_inflate);
    }
    m_started = false;
    m_on = false;
    m_readMore = true;
}

bool StreamCompression::Compress(const void* data, int size, const SendFn& send)
{
    if (!m_started)
        return false;
    m_deflate.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    m_deflate.avail_in = static_cast<uInt>(size);
    unsigned char chunk[ChunkSize];
    do {
        m_deflate.next_out = chunk;
        m_deflate.avail_out = ChunkSize;
        // The sync flush brings out all input given so far, so the peer can decode this message
        // without waiting for the next.
        if (deflate(&m_deflate, Z_SYNC_FLUSH) == Z_STREAM_ERROR)
            return false;
        int produced = ChunkSize - static_cast<int>(m_deflate.avail_out);
        if (produced > 0 && !send(chunk, produced))
            return false;
    } while (m_deflate.avail_out == 0);
    // Reached once a chunk was not filled; a full one may mean that zlib holds more output.
    return true;
}

int StreamCompression::Inflate(unsigned char* out, int room, const ReadFn& read)
{
    if (!m_started)
        return InflateError;
    if (room <= 0)
        return 0;
    for (;;) {
        if (m_readMore && m_inflate.avail_in == 0) {
            int got = read(m_input.data(), ChunkSize);
            // End of input and read errors go to the caller with the callback's own value.
            if (got <= 0)
                return got;
            m_inflate.next_in = m_input.data();
            m_inflate.avail_in = static_cast<uInt>(got);
        }
        m_inflate.next_out = out;
        m_inflate.avail_out = static_cast<uInt>(room);
        int rc = inflate(&m_inflate, Z_NO_FLUSH);
        // Z_BUF_ERROR only means that no progress was possible. After an exactly filled buffer, a
        // drain call with no input left gets it, produces nothing, and the loop goes on to read.
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return InflateError;  // corrupt data, a dictionary, or the end of the stream
        int produced = room - static_cast<int>(m_inflate.avail_out);
        // Output filled exactly: zlib may hold more, so drain before reading.
        m_readMore = m_inflate.avail_out != 0;
        if (produced > 0)
            return produced;
        if (m_inflate.avail_in == 0)
            m_readMore = true;
        else if (rc == Z_BUF_ERROR)
            return InflateError;  // input left but no progress
    }
}
