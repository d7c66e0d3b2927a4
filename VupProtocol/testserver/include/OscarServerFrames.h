// The frames a scripted OSCAR server sends, written byte by byte from the
// wire formats (big-endian unless named LE), independent of the client's
// packet classes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OscarServerFrames {

using Bytes = std::vector<uint8_t>;

struct Tlv {
    uint16_t type;
    Bytes value;
};

void Put16(Bytes& out, uint16_t value);
void Put32(Bytes& out, uint32_t value);
void Put16LE(Bytes& out, uint16_t value);
void Put32LE(Bytes& out, uint32_t value);
void PutTlv(Bytes& out, uint16_t type, const Bytes& value);
Bytes Text(const std::string& text);
Bytes Word(uint16_t value);

// A FLAP frame; the server keeps its own sequence.
Bytes Flap(uint8_t channel, uint16_t sequence, const Bytes& data);
// SNAC header and data, for a channel-2 frame.
Bytes Snac(uint16_t family, uint16_t subtype, uint16_t flags, uint32_t requestId, const Bytes& data);

Bytes Hello();                                   // channel 1: 00 00 00 01
Bytes AuthKeyReply(const std::string& key);      // 17/07
Bytes LoginError(const std::string& name, uint16_t code);  // 17/03 with TLV 8
Bytes LoginRedirect(const std::string& name, const std::string& address, const Bytes& cookie);  // 17/03
Bytes ServerFamilies();                          // 01/03
Bytes HostVersions();                            // 01/18
Bytes RateInfo();                                // 01/07, one class
Bytes OwnInfo(const std::string& name, uint16_t statusWord);  // 01/0F
Bytes ServerPause();                             // 01/0B
Bytes LocationRights();                          // 02/03
Bytes ListRights();                              // 13/03

struct ListItem {
    std::string name;  // UTF-8
    uint16_t groupId;
    uint16_t itemId;
    uint16_t type;
    std::vector<Tlv> tlvs;
};
// 13/06; flags bit 0 set means more packets follow.
Bytes List(const std::vector<ListItem>& items, bool more);

// 03/0B: a contact online with a status word and the given TLVs besides.
Bytes UserOnline(const std::string& name, uint16_t statusWord, const std::vector<Tlv>& more);
// 03/0C: a contact gone offline.
Bytes UserOffline(const std::string& name);
// 04/07 on channel 1: a plain text in code page 1251 (charset 0).
// text: the message's bytes as sent, in charset (0 code page, 2 UTF-16BE).
// offlineSent: when not 0, an offline message sent then (seconds since 1970).
Bytes IncomingPlainMessage(const std::string& sender, const std::string& text, uint32_t cookieHigh,
                           uint16_t charset = 0, uint32_t offlineSent = 0);

// 13/0E: the result of a list edit.
Bytes ListEditAck(uint32_t requestId, uint16_t result);

// 15/03 replies.
struct OfflineMessage {
    uint32_t sender;
    uint16_t year;
    uint8_t month, day, hour, minute;
    std::string text;  // code page 1251 bytes
};
Bytes OfflineMessageReply(uint32_t owner, const OfflineMessage& message);
Bytes EndOfOfflineMessages(uint32_t owner);

// A user's details, as the meta service tells them (texts in code page 1251).
struct UserDetails {
    std::string nickname, firstName, lastName, email, homeCity, homeState, homePhone, homeFax, homeAddress,
        cellPhone, homeZip;
    uint16_t homeCountry = 0;
    std::string workCity, workState, workPhone, workFax, workAddress, workZip;
    uint16_t workCountry = 0;
    std::string company, department, position;
    uint16_t occupation = 0;
    std::string workPage;
    uint16_t age = 0;
    uint8_t gender = 0;
    std::string homePage;
    uint16_t birthYear = 0;
    uint8_t birthMonth = 0, birthDay = 0;
    uint8_t languages[3] = {0, 0, 0};
    std::string city, state;
    uint16_t country = 0;
    uint8_t maritalStatus = 0;
    std::string about;
    std::vector<std::pair<uint16_t, std::string>> interests;  // at most four
};
// The answer to a full-details request: the basic, work, more, about and
// interests replies with the request's meta sequence, SNAC flag bit 0 set
// on all but the last.
std::vector<Bytes> DetailsReplies(uint32_t owner, uint16_t metaSequence, const UserDetails& details);

// Channel-4 sign-off data: TLV 8 error, TLV 9 reason (0 leaves a TLV out).
Bytes SignOff(uint16_t error, uint16_t reason);

}  // namespace OscarServerFrames
