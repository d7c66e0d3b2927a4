// The fixed table behind the capability map and the capability lists the
// packets send.
#pragma once

#include <windows.h>

struct CapabilityRow {
    const char* id;
    const char* guid;  // wire order, 8-4-4-4-12 hex digits
    const char* description;
};

class CapabilityTable {
public:
    static const CapabilityRow* Rows(int& count);
    // The 16 wire bytes of a GUID text; false when it is not 32 hex digits.
    static bool ParseGuid(const char* text, BYTE out[16]);
    // The GUID of a row by its id name; false when there is no such row.
    static bool Guid(const char* id, BYTE out[16]);
};
