/*
 * Plays wave-out buffers from several handles through one SDL device. Write converts a buffer and
 * queues it on its handle; SDL's audio thread enters through Callback, mixes the queues and hands
 * finished headers back through Finish. Where both locks are needed, m_openLock is taken before
 * m_lock, and the audio thread takes m_lock alone. A client opens, prepares and writes, then waits
 * for the buffers or calls Reset before it unprepares and closes.
 */
#include "CWaveDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "SoundDeviceErrors.h"
#include "jux/WaveDevice.h"
#include "winuser.h"

namespace jux::media {

namespace {
// The device always runs 16-bit stereo at this rate; buffers are converted.
constexpr int kDeviceRate = 22050;
constexpr int kDeviceChannels = 2;
// Two channels of two bytes each.
constexpr int kDeviceFrameBytes = 4;

// A handle is the address of its Handle object; Find compares it with the known addresses and
// never follows it.
HWAVEOUT ToHandle(void* p) { return static_cast<HWAVEOUT>(p); }
}  // namespace

// Never deleted, because the closer thread and the audio callback keep using the object until the
// process ends.
CWaveDevice& CWaveDevice::Get() {
    static auto* device = new CWaveDevice();
    return *device;
}

// The block size must match the other fields, as 16-bit stereo gives 2 * 16 / 8 = 4. Convert
// divides by it, so a zero must not get through.
bool CWaveDevice::IsSupported(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1000 &&
           f.nSamplesPerSec <= 192000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Call with m_lock held; the result is valid only as long as the lock, since Close may destroy the
// object.
CWaveDevice::Handle* CWaveDevice::Find(HWAVEOUT handle) {
    for (auto& h : m_handles) {
        if (ToHandle(h.get()) == handle) {
            return h.get();
        }
    }
    return nullptr;
}

// Runs under m_openLock. Each successful SDL_InitSubSystem needs one SDL_QuitSubSystem, here on
// failure or later in StopDevice.
bool CWaveDevice::StartDevice() {
    QuietSoundLibraryErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoSoundDevice(SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = kDeviceChannels;
    // 1024 frames at 22050 Hz are about 46 ms, so finished buffers are noticed in steps of that
    // length.
    want.samples = 1024;
    want.callback = &CWaveDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Allowing no changes (the last 0) makes SDL convert to the hardware's format itself, so Mix
    // can rely on the requested one.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        ReportNoSoundDevice(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_sdlDevice = id;
    // SDL opens devices paused. From here Mix may already run, before Open has added its handle,
    // and then plays silence.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

// Must not run with m_lock held: closing waits for the audio callback, and Mix needs that lock to
// finish.
void CWaveDevice::StopDevice() {
    SDL_CloseAudioDevice(m_sdlDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Stays true through the idle time after the last close, and waits while the device is starting or
// stopping.
bool CWaveDevice::DeviceOpen() {
    std::lock_guard opening(m_openLock);
    return m_deviceOpen;
}

void CWaveDevice::StopLater() {
    m_stopPending = true;
    m_stopAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(IdleCloseMs.load());
    // One closer thread is started at the first need and serves all later closes.
    if (!m_closerRunning) {
        m_closerRunning = true;
        std::thread([this] { CloseWhenIdle(); }).detach();  // the device lives as long as the process
    }
    m_stopChanged.notify_all();
}

void CWaveDevice::CloseWhenIdle() {
    std::unique_lock opening(m_openLock);
    for (;;) {
        m_stopChanged.wait(opening, [this] { return m_stopPending; });
        // The wait releases m_openLock, so Open can cancel by clearing m_stopPending. It sends no
        // signal; the cleared flag is seen when the wait runs out.
        if (m_stopChanged.wait_until(opening, m_stopAt, [this] { return !m_stopPending; })) {
            continue;  // a handle opened meanwhile
        }
        // An open and a close during the wait leave the flag set but move the deadline. With 3 s
        // idle time and closes at 0 s and 2 s, a wake at 3 s finds the deadline at 5 s and waits
        // again.
        if (std::chrono::steady_clock::now() < m_stopAt) {
            continue;  // put off by a later close
        }
        m_stopPending = false;
        m_deviceOpen = false;
        StopDevice();  // Open waits for it on m_openLock
    }
}

MMRESULT CWaveDevice::Open(HWAVEOUT* out, const WAVEFORMATEX& format, DWORD_PTR callback, DWORD_PTR instance,
                           DWORD flags) {
    if (!IsSupported(format)) {
        return WAVERR_BADFORMAT;
    }
    // A query only asks whether the format would play, so it creates no handle and accepts a null
    // out.
    if (flags & WAVE_FORMAT_QUERY) {
        return MMSYSERR_NOERROR;
    }
    const DWORD type = flags & CALLBACK_TYPEMASK;
    if (type != CALLBACK_NULL && type != CALLBACK_WINDOW) {
        return MMSYSERR_INVALFLAG;
    }
    if (!out) {
        return MMSYSERR_INVALPARAM;
    }
    auto handle = std::make_unique<Handle>();
    handle->format = format;
    handle->window = type == CALLBACK_WINDOW ? reinterpret_cast<HWND>(callback) : nullptr;
    // Stays valid after the move below, because the vector owns pointers and growing it does not
    // move the Handle itself.
    Handle* raw = handle.get();
    {
        std::lock_guard opening(m_openLock);
        // Open while any handle is, and a while after: a close waiting goes.
        m_stopPending = false;
        if (!m_deviceOpen) {
            // On failure the new handle is freed on return and *out is left as it was.
            if (!StartDevice()) {
                return MMSYSERR_NODRIVER;
            }
            m_deviceOpen = true;
        }
        std::lock_guard lock(m_lock);
        m_handles.push_back(std::move(handle));
    }
    *out = ToHandle(raw);
    if (raw->window) {
        PostMessageW(raw->window, MM_WOM_OPEN, reinterpret_cast<WPARAM>(raw), 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT CWaveDevice::Close(HWAVEOUT handle) {
    // Copied out under the lock, because erasing the handle destroys its window field.
    HWND window = nullptr;
    bool last = false;
    // Held to the end so that no Open can slip in between finding the list empty and scheduling
    // the stop.
    std::lock_guard opening(m_openLock);
    {
        std::lock_guard lock(m_lock);
        Handle* h = Find(handle);
        if (!h) {
            return MMSYSERR_INVALHANDLE;
        }
        if (!h->buffers.empty()) {
            return WAVERR_STILLPLAYING;
        }
        window = h->window;
        m_handles.erase(std::find_if(m_handles.begin(), m_handles.end(),
                                     [&](const auto& p) { return p.get() == h; }));
        last = m_handles.empty();
    }
    if (last) {
        StopLater();
    }
    if (window) {
        PostMessageW(window, MM_WOM_CLOSE, reinterpret_cast<WPARAM>(handle), 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT CWaveDevice::Prepare(HWAVEOUT handle, WAVEHDR* header) {
    std::lock_guard lock(m_lock);
    if (!Find(handle)) {
        return MMSYSERR_INVALHANDLE;
    }
    // A null data pointer is accepted only with a length of zero.
    if (!header || (!header->lpData && header->dwBufferLength)) {
        return MMSYSERR_INVALPARAM;
    }
    header->dwFlags = (header->dwFlags & ~(WHDR_DONE | WHDR_INQUEUE)) | WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT CWaveDevice::Unprepare(HWAVEOUT handle, WAVEHDR* header) {
    std::lock_guard lock(m_lock);
    if (!Find(handle)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!header) {
        return MMSYSERR_INVALPARAM;
    }
    // The queue still points to this header and Finish will write to it, so the caller must keep
    // it.
    if (header->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

bool CWaveDevice::Convert(const Handle& handle, const WAVEHDR& header, std::vector<uint8_t>* out) const {
    const WAVEFORMATEX& f = handle.format;
    // Drops an incomplete last frame: 1023 bytes with 4-byte frames become 1020.
    const DWORD usable = header.dwBufferLength - header.dwBufferLength % f.nBlockAlign;
    if (f.nSamplesPerSec == kDeviceRate && f.nChannels == kDeviceChannels && f.wBitsPerSample == 16) {
        out->assign(header.lpData, header.lpData + usable);
        return true;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(f.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB, f.nChannels,
                                                 static_cast<int>(f.nSamplesPerSec), AUDIO_S16SYS, kDeviceChannels,
                                                 kDeviceRate);
    if (!stream) {
        return false;
    }
    // Without the flush the stream would hold back the last samples, waiting for more input to
    // resample.
    bool ok = SDL_AudioStreamPut(stream, header.lpData, static_cast<int>(usable)) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        out->resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, out->data(), static_cast<int>(out->size()));
        ok = got >= 0;
        // Cut to whole device frames, since Mix reads 4 bytes at a time.
        out->resize(ok ? static_cast<size_t>(got) - static_cast<size_t>(got) % kDeviceFrameBytes : 0);
    }
    SDL_FreeAudioStream(stream);
    return ok;
}

MMRESULT CWaveDevice::Write(HWAVEOUT handle, WAVEHDR* header) {
    if (!header) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard lock(m_lock);
    Handle* h = Find(handle);
    if (!h) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!(header->dwFlags & WHDR_PREPARED)) {
        return WAVERR_UNPREPARED;
    }
    if (header->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    // Holds its own converted copy, so playing never reads the caller's data, only the header's
    // flags are written later.
    Buffer buffer{header, {}, 0};
    if (!Convert(*h, *header, &buffer.samples)) {
        return MMSYSERR_NOMEM;
    }
    // Marked as queued only after the conversion worked, so a failed Write leaves the flags alone.
    // m_lock keeps the audio thread from finishing it in between.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    h->buffers.push_back(std::move(buffer));
    return MMSYSERR_NOERROR;
}

// Call with m_lock held and the buffer already off the queue. Once WHDR_DONE is visible the caller
// may reuse the header, so after the store only its address is used.
void CWaveDevice::Finish(Handle& handle, WAVEHDR* header) {
    // Callers without a callback poll the flags from their own thread.
    __atomic_store_n(&header->dwFlags, (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE, __ATOMIC_RELEASE);
    if (handle.window) {
        // Posting does not wait for the window, which may itself be waiting for m_lock in another
        // call.
        PostMessageW(handle.window, MM_WOM_DONE, reinterpret_cast<WPARAM>(&handle), reinterpret_cast<LPARAM>(header));
    }
}

// Returns unplayed buffers in the order they were written, marked done just like played ones.
MMRESULT CWaveDevice::Reset(HWAVEOUT handle) {
    std::lock_guard lock(m_lock);
    Handle* h = Find(handle);
    if (!h) {
        return MMSYSERR_INVALHANDLE;
    }
    while (!h->buffers.empty()) {
        WAVEHDR* header = h->buffers.front().header;
        h->buffers.pop_front();
        Finish(*h, header);
    }
    return MMSYSERR_NOERROR;
}

// There is one volume for all handles. A null handle is accepted; any other must be open.
MMRESULT CWaveDevice::GetVolume(HWAVEOUT handle, DWORD* volume) {
    std::lock_guard lock(m_lock);
    if (handle && !Find(handle)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!volume) {
        return MMSYSERR_INVALPARAM;
    }
    *volume = m_volume;
    return MMSYSERR_NOERROR;
}

MMRESULT CWaveDevice::SetVolume(HWAVEOUT handle, DWORD volume) {
    std::lock_guard lock(m_lock);
    if (handle && !Find(handle)) {
        return MMSYSERR_INVALHANDLE;
    }
    m_volume = volume;
    return MMSYSERR_NOERROR;
}

void CWaveDevice::Callback(void* self, uint8_t* stream, int length) {
    static_cast<CWaveDevice*>(self)->Mix(stream, length);
}

void CWaveDevice::Mix(uint8_t* stream, int length) {
    const size_t frames = static_cast<size_t>(length) / kDeviceFrameBytes;
    // 32-bit sums leave room for several loud handles before the result is clamped.
    std::vector<int32_t> sum(frames * kDeviceChannels, 0);
    std::lock_guard lock(m_lock);
    const int32_t left = static_cast<int32_t>(LOWORD(m_volume));
    const int32_t right = static_cast<int32_t>(HIWORD(m_volume));
    for (auto& h : m_handles) {
        // Each handle starts at frame 0, so handles sound together while one handle's buffers
        // follow each other without a gap. With 600 frames left in the first buffer and 1024
        // wanted, 424 come from the next.
        size_t frame = 0;
        while (frame < frames && !h->buffers.empty()) {
            Buffer& b = h->buffers.front();
            const size_t available = (b.samples.size() - b.position) / kDeviceFrameBytes;
            const size_t n = std::min(available, frames - frame);
            for (size_t i = 0; i < n; ++i) {
                int16_t s[2];
                std::memcpy(s, b.samples.data() + b.position + i * kDeviceFrameBytes, sizeof s);
                // Full volume 0xFFFF keeps the sample and 0x8000 turns 10000 into 5000. The
                // largest product, -32768 * 65535, still fits in 32 bits.
                sum[(frame + i) * 2] += s[0] * left / 0xFFFF;
                sum[(frame + i) * 2 + 1] += s[1] * right / 0xFFFF;
            }
            frame += n;
            b.position += n * kDeviceFrameBytes;
            // Also ends a buffer without samples, for which n is 0; otherwise the loop would never
            // advance.
            if (b.position + kDeviceFrameBytes > b.samples.size()) {
                WAVEHDR* header = b.header;
                h->buffers.pop_front();
                Finish(*h, header);
            }
        }
    }
    // Writes the whole stream, as silence where nothing played. Sums are limited, not wrapped:
    // 30000 + 10000 becomes 32767.
    for (size_t i = 0; i < sum.size(); ++i) {
        const int16_t s = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
        std::memcpy(stream + i * 2, &s, 2);
    }
}

}  // namespace jux::media

namespace jux {

// Takes effect at the next close of a last handle; a deadline already set does not move.
void SetWaveDeviceIdleCloseMs(int ms) { media::CWaveDevice::IdleCloseMs = ms; }
bool IsWaveDeviceOpen() { return media::CWaveDevice::Get().DeviceOpen(); }

}  // namespace jux
