// Static writers and readers of integers in network byte order.
//
// The Pack/Unpack forms trust the caller for room. The Read forms are for
// outside bytes: they check that the value lies within `length` bytes, advance
// `pos` past it and return false (leaving `pos` unchanged) when it does not.
#pragma once

#include <windows.h>

class CPacker {
public:
    static void Pack8(unsigned char* p, BYTE value);
    static void Pack16(unsigned char* p, WORD value);
    static void Pack16LE(unsigned char* p, WORD value);
    static void Pack32(unsigned char* p, DWORD value);
    static void Pack32LE(unsigned char* p, DWORD value);
    static void PackBuffer(unsigned char* p, const unsigned char* source, int n);

    static BYTE Unpack8(const unsigned char* p);
    static WORD Unpack16(const unsigned char* p);
    static DWORD Unpack32(const unsigned char* p);
    // New block holding a copy of n bytes, freed with delete[]; null when
    // n is negative or the block cannot be allocated.
    static unsigned char* UnpackBuffer(const unsigned char* p, int n);

    static bool Read8(const unsigned char* data, int length, int& pos, BYTE& value);
    static bool Read16(const unsigned char* data, int length, int& pos, WORD& value);
    static bool Read16LE(const unsigned char* data, int length, int& pos, WORD& value);
    static bool Read32(const unsigned char* data, int length, int& pos, DWORD& value);
    static bool Read32LE(const unsigned char* data, int length, int& pos, DWORD& value);
    // Copies n bytes into `out`.
    static bool ReadBuffer(const unsigned char* data, int length, int& pos, unsigned char* out, int n);
};
