/*
 * Reads a wave file into memory in 16 KB pieces and walks its chunks up to the data chunk, keeping
 * the format and a copy of the samples. Load and Parse both drop the old samples first, so a
 * refused file leaves none, though the format may already hold the refused file's values.
 */
#include "CWaveFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "FsPath.h"

namespace {

// Little-endian: 10 27 00 00 gives 10000. The top byte is widened first, since shifting it as an
// int could reach the sign bit.
DWORD Dword(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD Word(const unsigned char* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

}  // namespace

bool CWaveFile::Load(const CJuxString& path) {
    m_samples.clear();
    FILE* file = std::fopen(ToFsPath(path).c_str(), "rb");
    if (!file) {
        return false;
    }
    std::vector<unsigned char> data;
    unsigned char chunk[16384];
    size_t got;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
        if (data.size() > static_cast<size_t>(kMaxSize)) {
            tooLarge = true;
            break;
        }
    }
    std::fclose(file);
    return !tooLarge && Parse(data.data(), data.size());
}

bool CWaveFile::Parse(const unsigned char* data, size_t size) {
    m_samples.clear();
    // The size test comes first, so the null data of an empty file is not read.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool haveFormat = false;
    size_t pos = 12;
    // pos never passes size here, so the unsigned subtraction cannot wrap.
    while (size - pos >= 8) {
        const unsigned char* chunk = data + pos;
        const size_t length = Dword(chunk + 4);
        const size_t available = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || available < 16) {
                return false;
            }
            const unsigned char* f = chunk + 8;
            m_format = {Word(f), Word(f + 2), Dword(f + 4), Dword(f + 8), Word(f + 12), Word(f + 14), 0};
            if (m_format.wFormatTag != WAVE_FORMAT_PCM) {
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                return false;
            }
            // A data chunk longer than the file plays what is there.
            const size_t n = length < available ? length : available;
            m_samples.assign(chunk + 8, chunk + 8 + n);
            return !m_samples.empty();
        }
        if (length > available) {
            return false;
        }
        // Chunks are padded to an even length: 5 bytes of content move pos by 8 + 5 + 1 = 14.
        pos += 8 + length + (length & 1);
        if (pos > size) {
            return false;
        }
    }
    return false;
}
