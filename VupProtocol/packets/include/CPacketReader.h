// Bounds-checked cursor over a received frame. Every read past the end
// returns 0 (or null) and makes the reader fail for good, so a parser can read
// field after field and test Ok() once.
#pragma once

#include <windows.h>

class CPacketReader {
public:
    CPacketReader(const BYTE* data, int length, int position = 0);

    bool Ok() const { return !m_failed; }
    int Position() const { return m_position; }
    int Remaining() const { return m_failed ? 0 : m_length - m_position; }
    const BYTE* Data() const { return m_data; }
    int Length() const { return m_length; }

    // Moves to an absolute offset (at most the end); fails otherwise.
    bool Seek(int position);
    bool Skip(int count);
    // Marks the input as malformed.
    void Fail() { m_failed = true; }

    BYTE U8();
    WORD U16();
    DWORD U32();
    WORD U16LE();
    DWORD U32LE();
    // Pointer to the next count bytes, or null when fewer remain.
    const BYTE* Bytes(int count);

private:
    bool Take(int count);

    const BYTE* m_data;
    int m_length;
    int m_position;
    bool m_failed = false;
};
