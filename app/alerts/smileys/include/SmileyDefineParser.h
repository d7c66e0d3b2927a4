// Reads the codes of a smiley-set definition: 8-bit text, each byte one
// character; one smiley a line (LF ends it, CR is ignored), "," between the
// codes of a line. Every separator ends a code, so ",," gives an empty code
// and an empty line a smiley with one empty code; what follows the last LF
// counts only when it holds a character or a comma.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CJuxString.h"

// Longest code kept; longer ones are cut to this many characters.
inline constexpr int kMaxSmileyCodeLength = 19;

std::vector<std::vector<CJuxString>> ParseSmileyDefine(const uint8_t* data, size_t size);
