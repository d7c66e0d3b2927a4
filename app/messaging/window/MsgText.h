// Texts of the main program's language pack with their English fallbacks.
#pragma once

#include "CJuxString.h"

CJuxString MsgText(int id, const char16_t* fallback);
