// The scripted server's answers to the meta searches (15/02, command 0x07D0):
// by number (0x0569), by e-mail (0x0573) and white pages (0x055F, matched on
// the nickname alone). Texts are code page 1251 bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "OscarServerFrames.h"

namespace OscarServerFrames {

struct FoundUser {
    uint32_t number = 0;
    std::string nickname, firstName, lastName, email;
    uint8_t authorization = 0;
    uint16_t status = 0;  // 0 offline, 1 online
    uint8_t gender = 0;
    uint16_t age = 0;
};

// One search reply (15/03, 0x07DA): the user, or nothing found when null;
// subtype 0x01AE when last.
Bytes SearchReply(uint32_t owner, uint16_t metaSequence, const FoundUser* user, bool last);

// The replies to the value of a request's TLV 1 when it is a search: every
// matching user of the directory, the last one flagged, or one last
// "nothing found". Empty when the request is not a search.
std::vector<Bytes> SearchReplies(uint32_t owner, const Bytes& request, const std::map<uint32_t, FoundUser>& directory);

}  // namespace OscarServerFrames
