// Pieces shared by the ICBM (family 4) message classes: the message header,
// the rendezvous blocks and the extended-status plug-in header.
#pragma once

#include "CJuxString.h"

#include <windows.h>

#include <string>

class CPacketWriter;

namespace VupIcbm {

// 2-byte LE length 0x004F, the Xtraz plug-in GUID, function id 8, 42.
extern const BYTE XtrazPluginHeader[24];
extern const char XtrazNotifyText[];  // 42 ASCII bytes, no terminator
extern const BYTE XtrazTrailer[15];
// The rendezvous GUID of server-relayed messages (caVupRelay), wire order.
extern const BYTE RelayGuid[16];

// Cookie, channel, then the recipient's name as a length byte and its
// code-page-1251 bytes. False when the name does not fit the length byte.
bool WriteHeader(CPacketWriter& w, DWORD cookie1, DWORD cookie2, WORD channel, const CJuxString& screenName);

// The 47 bytes that open an acknowledgement and an extended-status reply
// (reason 3, the first rendezvous block and the second one).
void WriteAckBlocks(CPacketWriter& w, WORD messageSequence);

// The extended-status plug-in section: header, notify text, trailer and the
// two lengths of the XML, then the XML itself.
void WriteXtrazBody(CPacketWriter& w, const std::string& xml);

// An extended-status text for an XML that is itself carried escaped in
// another XML: escaped for the inner document, then again for the outer one.
std::string EscapeTwice(const std::string& text);
std::string UnescapeTwice(const std::string& text);

}  // namespace VupIcbm
