// 16-byte identifier of services, event senders, settings sections and
// protocols. A plain record laid out like the platform GUID (numbers in the
// processor's order), with the text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <windows.h>

class CJuxString;

struct JUX_GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    // "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", 38 characters.
    CJuxString GetString() const;
    // Parses the same form, either case. Fields are set up to the first
    // character that does not fit; later fields keep their values.
    void SetString(const CJuxString& text);
    // Strict form: true only for a complete 38-character text, and only then
    // is the identifier changed.
    bool Parse(const CJuxString& text);

    bool operator==(const JUX_GUID& other) const;
    bool operator!=(const JUX_GUID& other) const { return !(*this == other); }
    // Byte order, for ordered containers.
    bool operator<(const JUX_GUID& other) const;
    // Copying (the implicit operator=) copies the 16 bytes.
};
