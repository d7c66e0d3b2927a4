// zlib stream compression of an XMPP stream (method "zlib"): every outgoing
// piece is deflated at level 9 with a sync flush and handed on in chunks of
// ChunkSize bytes; incoming bytes are inflated straight into the caller's
// receive buffer.
//
// Threads: Compress runs under the owner's send lock (the queue thread and
// the keep-alive thread both send); Inflate runs on the queue thread only.
#pragma once

#include <zlib.h>

#include <atomic>
#include <functional>
#include <vector>

class StreamCompression {
public:
    static constexpr int ChunkSize = 2048;

    // Reads at most size compressed bytes; 0 or less: nothing more.
    using ReadFn = std::function<int(unsigned char* buffer, int size)>;
    // Sends the bytes; false stops the flush.
    using SendFn = std::function<bool(const unsigned char* data, int size)>;

    enum InflateResult { InflateError = -1000 };

    StreamCompression() = default;
    ~StreamCompression();
    StreamCompression(const StreamCompression&) = delete;
    StreamCompression& operator=(const StreamCompression&) = delete;

    // Starts both streams; false (and nothing started) when either fails.
    bool Init();
    // Ends both streams and switches compression off.
    void End();
    bool IsStarted() const { return m_started; }
    // Set when the server confirmed compression.
    bool IsOn() const { return m_on; }
    void SwitchOn() { m_on = true; }

    // Deflates the bytes with a sync flush; false when a send failed.
    bool Compress(const void* data, int size, const SendFn& send);
    // Inflates into out (room bytes). Gives the bytes produced, the read's
    // result when it was 0 or less, or InflateError for a corrupt stream.
    // Reads new input only when the last input is used up; when the last
    // call filled the output exactly it first drains what zlib still holds.
    int Inflate(unsigned char* out, int room, const ReadFn& read);
    bool NeedsInput() const { return m_readMore; }

private:
    z_stream m_deflate{};
    z_stream m_inflate{};
    bool m_started = false;
    std::atomic<bool> m_on{false};
    bool m_readMore = true;
    std::vector<unsigned char> m_input = std::vector<unsigned char>(ChunkSize);
};
