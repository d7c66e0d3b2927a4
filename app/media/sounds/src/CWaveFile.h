// Reads a wave file for playing: a RIFF/WAVE file with a PCM format chunk and
// a data chunk. Anything else is refused.
#pragma once

#include <vector>

#include "CJuxString.h"
#include "mmsystem.h"

class CWaveFile {
public:
    // Larger files are refused.
    static constexpr long kMaxSize = 32L * 1024 * 1024;

    // False when the file is missing, short, not RIFF/WAVE, not PCM, or holds
    // no samples.
    bool Load(const CJuxString& path);
    bool Parse(const unsigned char* data, size_t size);

    const WAVEFORMATEX& GetFormat() const { return m_format; }
    const std::vector<char>& GetSamples() const { return m_samples; }

private:
    WAVEFORMATEX m_format{};
    std::vector<char> m_samples;
};
