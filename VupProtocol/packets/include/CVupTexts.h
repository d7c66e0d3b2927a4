// Plug-in texts by language-pack id with built-in English fallbacks. The
// source is set once when the plug-in loads, before any account exists.
#pragma once

#include "CJuxString.h"

class IVupTextSource;

class CVupTexts {
public:
    static void SetSource(IVupTextSource* source);
    // The pack's text for the id, or the fallback when the pack lacks it.
    static CJuxString Get(int id, const char* englishFallback);
    // The pack's text for the id; false, out unchanged, when there is no pack
    // or the pack lacks the id.
    static bool Find(int id, CJuxString& out);

    // Texts of login error codes (TLV 8 of a login reply or a close frame);
    // empty for 0 and unknown codes.
    static CJuxString LoginErrorText(unsigned code);
    // Texts of close reasons (TLV 9 of a close frame).
    static CJuxString CloseReasonText(unsigned code);
    // Texts of server-side list edit results; empty for success and unknown
    // codes.
    static CJuxString ListEditResultText(unsigned code);
};
