/*
 * Parses GIF bytes into the frames of a CGifImage. The path overload loads the file and hands its
 * bytes to the memory overload, which reads the signature, screen size and global palette, then
 * adds up the declared cost on a copy of the reader before it decodes anything. In the main loop a
 * graphic control block is kept until the next image block uses it up. ReadImage turns an image
 * block into a frame and lets LzwDecode fill the pixels. All of this shares one read position, so
 * a step that consumes too much or too little puts the following blocks out of step.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "CGifImage.h"
#include "winbase.h"

namespace {

// Files larger than this are no pictures we draw.
constexpr long kMaxFileSize = 64L * 1024 * 1024;

void DebugLine(int line) {
    char text[64];
    std::snprintf(text, sizeof text, "ERROR: %s line %d: \n", "GifLoad", line);
    OutputDebugStringA(text);
}

// Reads the file one field at a time; every read past the end fails.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    bool Byte(int* value) {
        if (m_pos >= m_size) {
            return false;
        }
        *value = m_data[m_pos++];
        return true;
    }
    // Words are little-endian: bytes 0x40 0x01 give 0x0140 = 320. A failed read leaves the
    // position where it was.
    bool Word(int* value) {
        if (m_pos > m_size || m_size - m_pos < 2) {
            return false;
        }
        *value = m_data[m_pos] | (m_data[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    // Returns a pointer into the caller's bytes, not a copy, so those bytes must outlive it. The
    // size is compared with what is left, because m_pos + n could overflow.
    const uint8_t* Take(size_t n) {
        if (m_pos > m_size || m_size - m_pos < n) {
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    // Data sub-blocks up to the zero-length block (or the end of the file).
    void SubBlocks(std::vector<uint8_t>* out) {
        int length;
        while (Byte(&length) && length > 0) {
            const uint8_t* block = Take(static_cast<size_t>(length));
            // A cut-off block yields what is left: a length of 200 with 50 bytes remaining appends
            // 50. The next Byte call then fails and ends the loop.
            if (!block) {
                block = m_data + m_pos;
                length = static_cast<int>(m_size - m_pos);
                m_pos = m_size;
            }
            if (out) {
                out->insert(out->end(), block, block + length);
            }
        }
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

struct GraphicControl {
    bool present = false;
    int packed = 0;
    int delay = 0;
    int transparent = 0;
};

struct Palette {
    RGBQUAD entries[256] = {};
};

bool ReadPalette(Reader& in, int bits, Palette* palette) {
    // Three bytes per colour: 3 << 8 is 768 bytes for 256 entries.
    const uint8_t* rgb = in.Take(static_cast<size_t>(3) << bits);
    if (!rgb) {
        return false;
    }
    for (int i = 0; i < (1 << bits); ++i) {
        // The file stores red, green, blue, while RGBQUAD starts with blue.
        palette->entries[i] = RGBQUAD{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
    }
    return true;
}

// Gives the transparent index a dark blue no other entry is near.
void ChooseKeyColor(CGifFrame& frame) {
    // Tries blue bands 16 wide. If black is in the table, band 0 is taken and off becomes 16; an
    // entry with blue 20 and low green and red moves it on to 32. Each move rescans the whole
    // table, since an entry already passed may lie in the new band.
    int off = 0;
    bool hit = true;
    while (hit && off < 256) {
        hit = false;
        for (int i = 0; i < frame.GetPaletteSize(); ++i) {
            const RGBQUAD& c = frame.palette[i];
            if (i != frame.transparent && c.rgbBlue >= off && c.rgbBlue < off + 16 && c.rgbGreen < 16 &&
                c.rgbRed < 16) {
                off += 16;
                hit = true;
                break;
            }
        }
    }
    if (off >= 256) {
        off = 0;  // every band is taken: black
    }
    // COLORREF keeps blue in its third byte, so off 32 becomes 0x200000.
    frame.keyColor = static_cast<COLORREF>(off) << 16;
    if (frame.transparent >= 0) {
        frame.palette[frame.transparent] = RGBQUAD{static_cast<BYTE>(off), 0, 0, 0};
    }
}

// Returns how much of a span lies on the screen: position 90 and size 20 on a screen of 100 leave
// 10. A span wholly outside gives 0, which CGifFrame::Init later refuses.
int Clip(int position, int size, int screen) {
    if (screen <= 0) {
        return size;  // no screen size: nothing to clip against
    }
    if (position >= screen) {
        return 0;
    }
    return size < screen - position ? size : screen - position;
}

// Reads one image; false when it was not decoded (the stream stays in step).
// A frame that would take the image past `budget` pixels is refused before
// it is decoded, with *overBudget set.
std::unique_ptr<CGifFrame> ReadImage(Reader& in, const CGifImage& image, int globalBits, const Palette& global,
                                     const GraphicControl& control, long long budget, bool* overBudget) {
    int left, top, width, height, packed;
    if (!in.Word(&left) || !in.Word(&top) || !in.Word(&width) || !in.Word(&height) || !in.Byte(&packed)) {
        return nullptr;
    }
    const bool localTable = packed & 0x80;
    // The low three bits hold the table size less one: packed 0x87 means a local table of 8 bits,
    // or 256 entries.
    const int bits = localTable ? (packed & 7) + 1 : globalBits;
    Palette local;
    if (localTable && !ReadPalette(in, bits, &local)) {
        return nullptr;
    }
    int minCodeSize;
    if (!in.Byte(&minCodeSize)) {
        return nullptr;
    }
    std::vector<uint8_t> data;
    // The whole stream is consumed before the size checks, so a refused frame still leaves the
    // reader at the next block.
    in.SubBlocks(&data);
    data.resize(data.size() + 4, 0);  // room for the last 32-bit code load

    const int clipWidth = Clip(left, width, image.width);
    const int clipHeight = Clip(top, height, image.height);
    // Checked before Init, so an oversized frame costs no pixel buffer.
    if (static_cast<long long>(clipWidth) * clipHeight > budget) {
        *overBudget = true;
        return nullptr;
    }
    auto frame = std::make_unique<CGifFrame>();
    if (!frame->Init(clipWidth, clipHeight, bits)) {
        return nullptr;
    }
    frame->left = left;
    frame->top = top;
    if (control.present) {
        frame->transparent = (control.packed & 1) ? control.transparent : -1;
        // ChooseKeyColor writes to the palette at this index. With 2 bits there are 4 entries, so
        // an index of 4 or more is dropped.
        if (frame->transparent >= frame->GetPaletteSize()) {
            frame->transparent = -1;  // names no colour of the table
        }
        frame->disposal = (control.packed >> 2) & 7;
        // GIF delays count hundredths of a second: 5 becomes 50 ms.
        frame->delay = control.delay * 10;
    }
    std::memcpy(frame->palette, (localTable ? local : global).entries,
                sizeof(RGBQUAD) * static_cast<size_t>(frame->GetPaletteSize()));
    // Must come after the palette copy, which would otherwise overwrite the key colour, and after
    // the transparent index is settled.
    ChooseKeyColor(*frame);
    // The stream covers the unclipped image, so the decoder needs the full width and height to
    // keep its place, and the clipped ones to stay inside the buffer. The 4 spare bytes are not
    // counted in the size.
    if (!LzwDecode(data.data(), data.size() - 4, frame->pixels, minCodeSize, frame->stride, width, height,
                   packed & 0x40, clipWidth, clipHeight)) {
        return nullptr;
    }
    return frame;
}

// What the frames after the header will cost, read from their descriptors
// alone: each frame's size clipped to the screen, or the whole screen when
// it has one (every frame is drawn on a screen-sized bitmap).
long long DeclaredCost(Reader in, const CGifImage& image) {
    // The reader comes by value, so the caller's position stays put. On a 100 x 50 screen three
    // frames of 10 x 10 cost 3 * 5000 = 15000. If the data breaks off, the sum so far is returned.
    const long long screen = static_cast<long long>(image.width) * image.height;
    long long cost = 0;
    int block;
    while (in.Byte(&block) && block != 0x3B) {
        if (block == 0x21) {
            int label;
            if (!in.Byte(&label)) {
                break;
            }
            in.SubBlocks(nullptr);
        } else if (block == 0x2C) {
            int left, top, width, height, packed, minCodeSize;
            if (!in.Word(&left) || !in.Word(&top) || !in.Word(&width) || !in.Word(&height) || !in.Byte(&packed)) {
                break;
            }
            // Skips the same palette bytes that ReadImage would read; otherwise colours would be
            // taken for blocks.
            if ((packed & 0x80) && !in.Take(static_cast<size_t>(3) << ((packed & 7) + 1))) {
                break;
            }
            if (!in.Byte(&minCodeSize)) {
                break;
            }
            in.SubBlocks(nullptr);
            cost += screen > 0 ? screen
                               : static_cast<long long>(Clip(left, width, image.width)) * Clip(top, height, image.height);
        }
    }
    return cost;
}

}  // namespace

int LoadGif(CGifImage& image, const uint8_t* data, size_t size, long long maxPixels, bool* tooLarge) {
    if (tooLarge) {
        *tooLarge = false;
    }
    // Old frames go first, so a load that fails early leaves the image without any.
    image.FreeFrames();
    Reader in(data, size);
    const uint8_t* signature = in.Take(6);
    // Only the first three bytes are compared; the version that follows is not checked.
    if (!signature || std::memcmp(signature, "GIF", 3) != 0) {
        DebugLine(108);
        return 0;
    }
    int packed, ignored;
    // The two ignored bytes are the background colour index and the pixel aspect ratio.
    if (!in.Word(&image.width) || !in.Word(&image.height) || !in.Byte(&packed) || !in.Byte(&ignored) ||
        !in.Byte(&ignored)) {
        DebugLine(335);
        return 0;
    }
    // A screen too large to compose is refused before any frame is decoded.
    if (static_cast<long long>(image.width) * image.height > maxPixels) {
        DebugLine(315);
        if (tooLarge) {
            *tooLarge = true;
        }
        return 0;
    }
    // Without a global table the frames fall back to the whole grey ramp.
    const int globalBits = (packed & 0x80) ? (packed & 7) + 1 : 8;
    Palette global;
    if (packed & 0x80) {
        if (!ReadPalette(in, globalBits, &global)) {
            DebugLine(335);
            return 0;
        }
    } else {
        for (int i = 0; i < 256; ++i) {
            global.entries[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        }
    }

    if (DeclaredCost(in, image) > maxPixels) {
        DebugLine(315);
        if (tooLarge) {
            *tooLarge = true;
        }
        return 0;
    }

    GraphicControl control;
    long long pixels = 0;
    int block;
    while (in.Byte(&block) && block != 0x3B) {
        if (block == 0x21) {
            int label;
            if (!in.Byte(&label)) {
                break;
            }
            if (label != 0xF9) {
                in.SubBlocks(nullptr);
                continue;
            }
            std::vector<uint8_t> body;
            in.SubBlocks(&body);
            // A body shorter than 4 bytes is dropped, and a control read earlier stays in force.
            if (body.size() >= 4) {
                control = {true, body[0], body[1] | (body[2] << 8), body[3]};
            }
        } else if (block == 0x2C) {
            bool overBudget = false;
            auto frame = ReadImage(in, image, globalBits, global, control, maxPixels - pixels, &overBudget);
            // Reset even when the image failed, so that its delay and transparency do not pass to
            // the next one.
            control = GraphicControl();
            if (overBudget) {
                DebugLine(315);
                break;
            }
            // One bad image does not end the load, because the reader usually stands past its data
            // already.
            if (!frame) {
                DebugLine(315);
                continue;
            }
            pixels += static_cast<long long>(frame->width) * frame->height;
            image.AddFrame(frame.release());
        }
    }
    if (image.GetFrameCount() == 0) {
        DebugLine(335);
    }
    return image.GetFrameCount();
}

int LoadGif(CGifImage& image, const char* path, long long maxPixels, bool* tooLarge) {
    if (tooLarge) {
        *tooLarge = false;
    }
    // A null path ends like a file that cannot be opened, with 0 frames.
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        DebugLine(102);
        return 0;
    }
    std::vector<uint8_t> data;
    uint8_t chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
        if (data.size() > static_cast<size_t>(kMaxFileSize)) {
            break;
        }
    }
    std::fclose(file);
    return LoadGif(image, data.data(), data.size(), maxPixels, tooLarge);
}
