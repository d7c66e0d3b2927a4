// Debug output to stderr, switched on by the environment variable JUX_DEBUG.
#include "CUtf8Codec.h"

#include "winbase.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Only the variable's presence matters, so setting it to an empty value also enables output.
bool DebugEnabled()
{
    return std::getenv("JUX_DEBUG") != nullptr;
}

}  // namespace

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (lpOutputString && DebugEnabled())
        std::fputs(lpOutputString, stderr);
}

void OutputDebugStringW(LPCWSTR lpOutputString)
{
    // Tested before the scan, so disabled output costs neither the length count nor the UTF-8
    // conversion.
    if (!lpOutputString || !DebugEnabled())
        return;
    size_t length = 0;
    while (lpOutputString[length])
        ++length;
    std::fputs(CUtf8Codec::ToUtf8(lpOutputString, length).c_str(), stderr);
}
