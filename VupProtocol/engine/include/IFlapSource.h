// Bytes waiting on a connection, as the FLAP reader takes them.
#pragma once

#include <windows.h>

class IFlapSource {
public:
    virtual int Available() = 0;
    // Moves up to size bytes out; the count moved, 0 or less when none.
    virtual int Read(BYTE* buffer, int size) = 0;

protected:
    ~IFlapSource() = default;
};
