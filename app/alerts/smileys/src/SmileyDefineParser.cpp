/*
 * Splits the definition bytes in one pass, collecting a code until a separator moves it into the
 * last, still open smiley.
 */
#include "SmileyDefineParser.h"

#include <string>

namespace {

CJuxString MakeCode(const std::u16string& units)
{
    return CJuxString(units.c_str());
}

}  // namespace

std::vector<std::vector<CJuxString>> ParseSmileyDefine(const uint8_t* data, size_t size)
{
    // Starts with one open smiley, and LF opens the next. "a\n" therefore ends with an empty one,
    // which is dropped after the loop.
    std::vector<std::vector<CJuxString>> smileys(1);
    std::u16string code;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        if (byte == '\r')
            continue;
        if (byte == '\n' || byte == ',') {
            smileys.back().push_back(MakeCode(code));
            code.clear();
            if (byte == '\n')
                smileys.emplace_back();
            continue;
        }
        // Further characters are skipped up to the next separator, so a long code does not spill
        // into the next one.
        if (static_cast<int>(code.size()) < kMaxSmileyCodeLength)
            code.push_back(static_cast<char16_t>(byte));
    }
    if (!code.empty())
        smileys.back().push_back(MakeCode(code));
    if (smileys.back().empty())
        smileys.pop_back();
    return smileys;
}
