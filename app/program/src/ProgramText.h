// Texts of the main program's language pack, with the built-in English text
// when the pack (or the appearance manager) lacks the number.
#pragma once

#include "CJuxString.h"

CJuxString ProgramText(int id, const char16_t* fallback);
// False (and text unchanged) when the pack lacks the number.
bool LookUpProgramText(int id, CJuxString& text);
