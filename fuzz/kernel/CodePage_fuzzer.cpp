// Byte strings through every code page: the length query, an exact buffer
// and a roomy buffer must agree, and UTF-8 must survive a round trip once
// cleaned (ill-formed input becomes U+FFFD, which then converts unchanged).
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Aborting is what the fuzzer reports as a finding, and it works in builds where assert is
// compiled out.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Asks for the length first, then converts into a buffer of exactly that length or, if roomy, one
// with spare units; both must return the queried count. The size must be positive, as the call
// fails on a size of 0.
std::vector<WCHAR> Decode(UINT cp, const char* data, int size, bool roomy)
{
    const int needed = MultiByteToWideChar(cp, 0, data, size, nullptr, 0);
    // Text never grows in units: a four-byte UTF-8 sequence becomes two units, a single-byte
    // character one.
    Check(needed > 0 && needed <= size);
    std::vector<WCHAR> out(static_cast<size_t>(roomy ? size + 4 : needed));
    Check(MultiByteToWideChar(cp, 0, data, size, out.data(), static_cast<int>(out.size())) == needed);
    // A buffer one unit short must be refused. With needed at 1 the short size would be 0, which
    // asks for the length instead of failing.
    if (!roomy && needed > 1)
        Check(MultiByteToWideChar(cp, 0, data, size, out.data(), needed - 1) == 0 &&
              GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    out.resize(static_cast<size_t>(needed));
    return out;
}

std::vector<char> Encode(UINT cp, const std::vector<WCHAR>& text)
{
    const int n = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(cp, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
    Check(needed > 0);
    std::vector<char> out(static_cast<size_t>(needed));
    Check(WideCharToMultiByte(cp, 0, text.data(), n, out.data(), needed, nullptr, nullptr) == needed);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Empty input would fail the positive length that Decode demands.
    if (size == 0 || size > 1 << 16)
        return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    const int n = static_cast<int>(size);
    for (UINT cp : {static_cast<UINT>(CP_UTF8), 1251u, 1252u}) {
        const std::vector<WCHAR> exact = Decode(cp, text, n, false);
        Check(exact == Decode(cp, text, n, true));
        const std::vector<char> bytes = Encode(cp, exact);
        if (cp != CP_UTF8) {
            // These code pages map each byte to one unit and back, so the very same bytes must
            // return.
            Check(bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0);
            continue;
        }
        // Ill-formed input comes back as different bytes, so UTF-8 is compared by its decoded
        // text.
        const std::vector<WCHAR> again = Decode(cp, bytes.data(), static_cast<int>(bytes.size()), false);
        Check(again == exact);
        Check(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                  nullptr, 0) > 0);
    }
    // Arbitrary UTF-16 (lone surrogates included) to UTF-8 is always well formed.
    std::vector<WCHAR> units(size / 2);
    // A one-byte input gives no units, and Encode needs at least one.
    if (!units.empty()) {
        std::memcpy(units.data(), data, units.size() * 2);
        const std::vector<char> utf8 = Encode(CP_UTF8, units);
        Check(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                  0) > 0);
    }
    return 0;
}
