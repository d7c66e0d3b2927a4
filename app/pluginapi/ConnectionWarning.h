// A connection warning as the user sees it: whose connection it is, what
// went wrong, and the host and port it went to ("10001: Can't connect to
// destination host (login.example.com:5190)"). Without an owner the text
// starts with what went wrong.
#pragma once

#include <string>

#include "CJuxString.h"

inline CJuxString ConnectionWarningText(const CJuxString& owner, const CJuxString& text, const CJuxString& host,
                                        int port)
{
    CJuxString out = owner.GetLength() ? owner + CJuxString(u": ") + text : text;
    const std::string digits = std::to_string(port);
    return out + CJuxString(u" (") + host + CJuxString(u":") + CJuxString(digits.c_str(), 65001) +
           CJuxString(u")");
}
