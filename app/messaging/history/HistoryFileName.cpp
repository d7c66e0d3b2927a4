/*
 * Builds a history file's name from three account strings, escaping separators, control characters
 * and '%' in each part before joining them.
 */
#include "HistoryFileName.h"

#include <string>

CJuxString EscapeHistoryNamePart(const CJuxString& part)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    std::u16string out;
    const WCHAR* units = part.GetUnits();
    for (int i = 0; units && i < part.GetLength(); ++i) {
        char16_t c = units[i];
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u'%') {
            out += u'%';
            // Two digits are enough, as each escaped character is below 0x80: '/' gives "%2F".
            // Escaping '%' keeps "a/b" ("a%2Fb") apart from a literal "a%2Fb" ("a%252Fb").
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    return CJuxString(out.c_str());
}

CJuxString MakeHistoryFileName(const CJuxString& protocol, const CJuxString& ownAccount,
                               const CJuxString& contactAccount)
{
    if (protocol.GetLength() == 0 || ownAccount.GetLength() == 0 || contactAccount.GetLength() == 0)
        return CJuxString();
    return EscapeHistoryNamePart(protocol) + CJuxString(u"_") + EscapeHistoryNamePart(ownAccount) +
           CJuxString(u"_") + EscapeHistoryNamePart(contactAccount) + CJuxString(u".jhx");
}
