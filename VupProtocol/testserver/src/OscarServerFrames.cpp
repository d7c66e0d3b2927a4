/*
 * Builds the byte strings a test OSCAR server sends, from single header fields up to whole
 * replies. The Put helpers append numbers to a buffer, and PutTlv, Snac and Flap wrap such buffers
 * in length-prefixed or headed layers. Each reply builder gathers its payload and returns it with
 * a Snac header but no Flap, except Hello and SignOff, which return bare payload. Outer headers
 * and TLVs are big-endian, while the blocks inside MetaReply are little-endian. No state is kept,
 * so sequence numbers, request ids and cookies come from the caller.
 */
#include "OscarServerFrames.h"

namespace OscarServerFrames {

// High byte first: 0x1234 is appended as 12 34.
void Put16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void Put32(Bytes& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value >> 16));
    Put16(out, static_cast<uint16_t>(value));
}

void Put16LE(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low word first, so 0x12345678 becomes 78 56 34 12.
void Put32LE(Bytes& out, uint32_t value)
{
    Put16LE(out, static_cast<uint16_t>(value));
    Put16LE(out, static_cast<uint16_t>(value >> 16));
}

// The length field has 16 bits while the value is appended whole, so a value must stay within
// 65535 bytes for the two to agree.
void PutTlv(Bytes& out, uint16_t type, const Bytes& value)
{
    Put16(out, type);
    Put16(out, static_cast<uint16_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Word(uint16_t value)
{
    Bytes out;
    Put16(out, value);
    return out;
}

// The length counts only the data, not the six header bytes before it. The caller advances the
// sequence from frame to frame.
Bytes Flap(uint8_t channel, uint16_t sequence, const Bytes& data)
{
    Bytes out{0x2A, channel};
    Put16(out, sequence);
    Put16(out, static_cast<uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Puts a ten-byte header before the data. It holds no length, so the end of the data is known only
// from the enclosing frame.
Bytes Snac(uint16_t family, uint16_t subtype, uint16_t flags, uint32_t requestId, const Bytes& data)
{
    Bytes out;
    Put16(out, family);
    Put16(out, subtype);
    Put16(out, flags);
    Put32(out, requestId);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Hello()
{
    Bytes out;
    Put32(out, 1);
    return out;
}

// The key follows a plain 16-bit length, without a TLV type in front.
Bytes AuthKeyReply(const std::string& key)
{
    Bytes data;
    Put16(data, static_cast<uint16_t>(key.size()));
    data.insert(data.end(), key.begin(), key.end());
    return Snac(0x17, 0x07, 0, 0, data);
}

// Shares family and subtype with LoginRedirect; a client tells failure from success by TLV 0x0008
// here against 0x0005 and 0x0006 there.
Bytes LoginError(const std::string& name, uint16_t code)
{
    Bytes data;
    PutTlv(data, 0x0001, Text(name));
    PutTlv(data, 0x0008, Word(code));
    return Snac(0x17, 0x03, 0, 0, data);
}

Bytes LoginRedirect(const std::string& name, const std::string& address, const Bytes& cookie)
{
    Bytes data;
    PutTlv(data, 0x0001, Text(name));
    PutTlv(data, 0x0005, Text(address));
    PutTlv(data, 0x0006, cookie);
    return Snac(0x17, 0x03, 0, 0, data);
}

Bytes ServerFamilies()
{
    Bytes data;
    for (uint16_t family : {0x01, 0x02, 0x03, 0x04, 0x09, 0x13, 0x15})
        Put16(data, family);
    return Snac(0x01, 0x03, 0, 0, data);
}

Bytes HostVersions()
{
    Bytes data;
    // Each family is followed by its version, 4 for both.
    for (uint16_t family : {0x01, 0x13}) {
        Put16(data, family);
        Put16(data, 4);
    }
    return Snac(0x01, 0x18, 0, 0, data);
}

Bytes RateInfo()
{
    Bytes data;
    Put16(data, 1);  // classes
    Put16(data, 1);  // class id
    // Eight 32-bit values belong to the one class, 32 bytes in all; the class count above must
    // grow with any further block.
    for (uint32_t value : {80u, 2500u, 2000u, 1500u, 800u, 6000u, 6000u, 0u})
        Put32(data, value);
    data.push_back(0);  // state
    Put16(data, 1);     // group of class 1
    Put16(data, 1);     // one command
    // Two 16-bit halves in one write: family 1, subtype 2.
    Put32(data, 0x00010002);
    return Snac(0x01, 0x07, 0, 0, data);
}

// The name length is a single byte, so the name may have at most 255 bytes.
Bytes OwnInfo(const std::string& name, uint16_t statusWord)
{
    Bytes data;
    data.push_back(static_cast<uint8_t>(name.size()));
    data.insert(data.end(), name.begin(), name.end());
    Put16(data, 0);  // warning level
    // Must equal the number of PutTlv calls on data below, since the reader counts TLVs here
    // instead of measuring them.
    Put16(data, 2);  // TLV count
    PutTlv(data, 0x0001, Word(0x0050));
    Bytes status;
    Put16(status, 0x1000);
    Put16(status, statusWord);
    PutTlv(data, 0x0006, status);
    return Snac(0x01, 0x0F, 0, 0, data);
}

Bytes ServerPause() { return Snac(0x01, 0x0B, 0, 0, {}); }

Bytes LocationRights()
{
    Bytes data;
    PutTlv(data, 0x0001, Word(1024));
    return Snac(0x02, 0x03, 0, 0, data);
}

Bytes ListRights()
{
    Bytes data;
    PutTlv(data, 0x0004, Word(1000));
    return Snac(0x13, 0x03, 0, 0, data);
}

// One part of the contact list. With more set, the SNAC flag is 1 and the closing time is left
// out; the last part has flag 0 and ends with the time.
Bytes List(const std::vector<ListItem>& items, bool more)
{
    Bytes data{0};
    Put16(data, static_cast<uint16_t>(items.size()));
    for (const ListItem& item : items) {
        Put16(data, static_cast<uint16_t>(item.name.size()));
        data.insert(data.end(), item.name.begin(), item.name.end());
        Put16(data, item.groupId);
        Put16(data, item.itemId);
        Put16(data, item.type);
        // Collected apart because their total size in bytes has to be written before them.
        Bytes tlvs;
        for (const Tlv& tlv : item.tlvs)
            PutTlv(tlvs, tlv.type, tlv.value);
        Put16(data, static_cast<uint16_t>(tlvs.size()));
        data.insert(data.end(), tlvs.begin(), tlvs.end());
    }
    if (!more)
        Put32(data, 0x5F000000);  // time of the last change
    return Snac(0x13, 0x06, more ? 1 : 0, 0, data);
}

Bytes UserOnline(const std::string& name, uint16_t statusWord, const std::vector<Tlv>& more)
{
    // The braces make a vector holding one byte, the name's length, not a vector of that many
    // bytes.
    Bytes data{static_cast<uint8_t>(name.size())};
    data.insert(data.end(), name.begin(), name.end());
    Put16(data, 0);
    // The two TLVs written here plus the caller's: three extra ones give 5.
    Put16(data, static_cast<uint16_t>(2 + more.size()));
    PutTlv(data, 0x0001, Word(0x0050));
    Bytes status;
    Put16(status, 0);
    Put16(status, statusWord);
    PutTlv(data, 0x0006, status);
    for (const Tlv& tlv : more)
        PutTlv(data, tlv.type, tlv.value);
    return Snac(0x03, 0x0B, 0, 0, data);
}

Bytes UserOffline(const std::string& name)
{
    Bytes data{static_cast<uint8_t>(name.size())};
    data.insert(data.end(), name.begin(), name.end());
    Put16(data, 0);
    Put16(data, 0);
    return Snac(0x03, 0x0C, 0, 0, data);
}

Bytes IncomingPlainMessage(const std::string& sender, const std::string& text, uint32_t cookieHigh, uint16_t charset,
                           uint32_t offlineSent)
{
    Bytes data;
    Put32(data, cookieHigh);
    // The low half of the cookie is fixed, so only cookieHigh can tell two messages apart.
    Put32(data, 0x01020304);
    Put16(data, 1);  // channel
    data.push_back(static_cast<uint8_t>(sender.size()));
    data.insert(data.end(), sender.begin(), sender.end());
    Put16(data, 0);  // warning level
    // Only the next TLV belongs to the user block; those after it are the message's own, so this
    // stays 1 even when offline TLVs are added.
    Put16(data, 1);  // TLVs in the user block
    PutTlv(data, 0x0001, Word(0x0050));
    Bytes body{0x05, 0x01};
    Put16(body, 1);
    body.push_back(0x01);
    body.insert(body.end(), {0x01, 0x01});
    // The 4 covers the charset and the zero word after it: a two-byte text gives 6.
    Put16(body, static_cast<uint16_t>(4 + text.size()));
    Put16(body, charset);
    Put16(body, 0);
    body.insert(body.end(), text.begin(), text.end());
    PutTlv(data, 0x0002, body);
    // Zero means a live message. Otherwise an empty TLV 0x0006 marks it as stored and 0x0016
    // carries the time it was sent.
    if (offlineSent != 0) {
        PutTlv(data, 0x0006, {});
        Bytes sent;
        Put32(sent, offlineSent);
        PutTlv(data, 0x0016, sent);
    }
    return Snac(0x04, 0x07, 0, 0, data);
}

// Passes the caller's request id on, where the other builders here send 0, so the client can match
// the result to its edit.
Bytes ListEditAck(uint32_t requestId, uint16_t result) { return Snac(0x13, 0x0E, 0, requestId, Word(result)); }

namespace {

// Wraps a body in the little-endian block carried by TLV 0x0001. The defaults serve the offline
// message replies; DetailsReplies passes its own sequence and flags.
Bytes MetaReply(uint32_t owner, uint16_t type, const Bytes& body, uint16_t metaSequence = 2, uint16_t flags = 0)
{
    Bytes inner;
    // Owner, type and sequence make 8 bytes; the length field doesn't count itself. A one-byte
    // body gives 9, written 09 00.
    Put16LE(inner, static_cast<uint16_t>(8 + body.size()));
    Put32LE(inner, owner);
    Put16LE(inner, type);
    Put16LE(inner, metaSequence);
    inner.insert(inner.end(), body.begin(), body.end());
    Bytes data;
    PutTlv(data, 0x0001, inner);
    return Snac(0x15, 0x03, flags, 0, data);
}

// A reply string: LE length counting the closing zero, the bytes, the zero.
void PutMetaText(Bytes& out, const std::string& text)
{
    // "hi" is written as 03 00 68 69 00, and an empty text as 01 00 00.
    Put16LE(out, static_cast<uint16_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

Bytes InfoBody(uint16_t subtype)
{
    Bytes body;
    Put16LE(body, subtype);
    body.push_back(0x0A);  // success
    return body;
}

}  // namespace

Bytes OfflineMessageReply(uint32_t owner, const OfflineMessage& message)
{
    Bytes body;
    Put32LE(body, message.sender);
    Put16LE(body, message.year);
    body.insert(body.end(), {message.month, message.day, message.hour, message.minute, 0x01, 0x00});
    Put16LE(body, static_cast<uint16_t>(message.text.size() + 1));
    body.insert(body.end(), message.text.begin(), message.text.end());
    body.push_back(0);
    return MetaReply(owner, 0x0041, body);
}

Bytes EndOfOfflineMessages(uint32_t owner) { return MetaReply(owner, 0x0042, {0}); }

// Answers one details request with five replies under the same metaSequence. Fields carry no tags,
// so their order and widths are the format, and an empty text must still be written to keep later
// fields in place.
std::vector<Bytes> DetailsReplies(uint32_t owner, uint16_t metaSequence, const UserDetails& d)
{
    Bytes basic = InfoBody(0x00C8);
    for (const std::string* text : {&d.nickname, &d.firstName, &d.lastName, &d.email, &d.homeCity, &d.homeState,
                                    &d.homePhone, &d.homeFax, &d.homeAddress, &d.cellPhone, &d.homeZip})
        PutMetaText(basic, *text);
    Put16LE(basic, d.homeCountry);
    basic.insert(basic.end(), {0, 0, 0, 0, 0});  // time zone and four flags

    Bytes work = InfoBody(0x00D2);
    for (const std::string* text : {&d.workCity, &d.workState, &d.workPhone, &d.workFax, &d.workAddress, &d.workZip})
        PutMetaText(work, *text);
    Put16LE(work, d.workCountry);
    for (const std::string* text : {&d.company, &d.department, &d.position})
        PutMetaText(work, *text);
    Put16LE(work, d.occupation);
    PutMetaText(work, d.workPage);

    Bytes more = InfoBody(0x00DC);
    Put16LE(more, d.age);
    more.push_back(d.gender);
    PutMetaText(more, d.homePage);
    Put16LE(more, d.birthYear);
    more.insert(more.end(), {d.birthMonth, d.birthDay, d.languages[0], d.languages[1], d.languages[2], 0, 0});
    PutMetaText(more, d.city);
    PutMetaText(more, d.state);
    Put16LE(more, d.country);
    more.push_back(d.maritalStatus);
    more.insert(more.end(), 4, 0);
    PutMetaText(more, "");
    more.insert(more.end(), 8, 0);
    PutMetaText(more, "");

    Bytes about = InfoBody(0x00E6);
    PutMetaText(about, d.about);

    Bytes interests = InfoBody(0x00F0);
    // The count is one byte, so at most 255 interests fit.
    interests.push_back(static_cast<uint8_t>(d.interests.size()));
    for (const auto& [category, keywords] : d.interests) {
        Put16LE(interests, category);
        PutMetaText(interests, keywords);
    }

    std::vector<Bytes> replies;
    const Bytes* bodies[] = {&basic, &work, &more, &about, &interests};
    // Flag 1 on the first four replies says more follow; the fifth has 0 and ends the series.
    for (size_t i = 0; i < 5; ++i)
        replies.push_back(MetaReply(owner, 0x07DA, *bodies[i], metaSequence, i + 1 < 5 ? 0x0001 : 0x0000));
    return replies;
}

// Returns bare TLVs for the caller to frame. A zero error or reason leaves out its TLV, so with
// both zero only the name remains.
Bytes SignOff(uint16_t error, uint16_t reason)
{
    Bytes data;
    PutTlv(data, 0x0001, Text("10001"));
    if (error)
        PutTlv(data, 0x0008, Word(error));
    if (reason)
        PutTlv(data, 0x0009, Word(reason));
    return data;
}

}  // namespace OscarServerFrames
