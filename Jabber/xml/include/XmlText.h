// Text helpers of the Jabber XML layer: entity decoding, escaping, UTF
// conversion, iq ids and JIDs.
#pragma once

#include <string>
#include <string_view>

namespace XmlText {

// Appends the UTF-8 bytes decoded from entities: the five predefined ones
// and numeric character references; any other ampersand stays as it is.
void DecodeEntities(std::string_view in, std::string& out);
// UTF-8 to UTF-16. Every ill-formed sequence (a byte that starts none, an
// overlong form, a surrogate, a value past U+10FFFF, a cut sequence) becomes
// one U+FFFD per maximal ill-formed part, as the system's code page 65001.
void Utf8ToUtf16(std::string_view in, std::u16string& out);
std::u16string Utf8ToUtf16(std::string_view in);
// UTF-16 to UTF-8; lone surrogates become U+FFFD.
void Utf16ToUtf8(std::u16string_view in, std::string& out);
std::string Utf16ToUtf8(std::u16string_view in);
// Appends text escaped with the five predefined entities. Characters XML
// cannot carry (controls other than TAB, LF and CR) become spaces.
void AppendEscaped(std::u16string_view text, std::string& out);
// Text of a message body for the wire: CR dropped, TAB and LF kept, other
// control characters become spaces (escaping is the serialiser's).
std::u16string CleanMessageText(std::u16string_view text);

// n of an id "jux_<n>", -1 for none or another form.
int ParseIqId(const char16_t* id);
// The node of a JID; without an at sign the part before '/'; else all.
std::u16string JidUserPart(std::u16string_view jid);
// The JID without its resource.
std::u16string BareJid(std::u16string_view jid);
// Copies at most size - 1 units of the JID, cut at '/', and a terminator.
void CopyBareJid(const char16_t* jid, char16_t* buffer, int size);
// CR inserted before every LF.
std::u16string ToCrLf(std::u16string_view text);

}  // namespace XmlText
