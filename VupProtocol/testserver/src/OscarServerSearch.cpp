/*
 * Answers the user searches of a test OSCAR server from an in-memory directory. SearchReplies
 * checks the request header, reads the search's little-endian TLVs and compares each directory
 * user with the one field the subtype asks for. SearchReply then packs each hit, or a single
 * not-found result, into its own SNAC. Replies repeat the request's metaSequence so the client can
 * pair them with its search.
 */
#include "OscarServerSearch.h"

namespace OscarServerFrames {

namespace {

// Doesn't check bounds: callers make sure that at + 1 lies inside the buffer.
uint16_t Le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

void PutText(Bytes& out, const std::string& text)
{
    Put16LE(out, static_cast<uint16_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// The little-endian TLVs of a search's data: type to value.
std::map<uint16_t, Bytes> SearchTlvs(const Bytes& request, size_t from)
{
    std::map<uint16_t, Bytes> tlvs;
    while (from + 4 <= request.size()) {
        const uint16_t type = Le16(request, from);
        const uint16_t length = Le16(request, from + 2);
        // A value running past the end stops the parse, and the TLVs read so far are kept.
        if (from + 4 + length > request.size())
            break;
        // A repeated type replaces the earlier value.
        tlvs[type] = Bytes(request.begin() + static_cast<long>(from + 4),
                           request.begin() + static_cast<long>(from + 4 + length));
        from += 4 + length;
    }
    return tlvs;
}

// The text of a length-prefixed, zero-ended string value.
std::string TextOf(const Bytes& value)
{
    // Two length bytes and the closing zero are the least a string has, so anything shorter counts
    // as empty. The prefix is skipped, not read: 03 00 61 62 00 gives "ab".
    if (value.size() < 3)
        return std::string();
    return std::string(value.begin() + 2, value.end() - 1);
}

}  // namespace

Bytes SearchReply(uint32_t owner, uint16_t metaSequence, const FoundUser* user, bool last)
{
    Bytes body;
    // The last reply has its own subtype, which tells the client that the search is over.
    Put16LE(body, last ? 0x01AE : 0x01A4);
    if (!user) {
        body.push_back(0x32);
    } else {
        body.push_back(0x0A);
        // Built apart because its size goes in front. With four empty texts it is 22 bytes: 4 + 4
        // * 3 + 6.
        Bytes record;
        Put32LE(record, user->number);
        for (const std::string* text : {&user->nickname, &user->firstName, &user->lastName, &user->email})
            PutText(record, *text);
        record.push_back(user->authorization);
        Put16LE(record, user->status);
        record.push_back(user->gender);
        Put16LE(record, user->age);
        Put16LE(body, static_cast<uint16_t>(record.size()));
        body.insert(body.end(), record.begin(), record.end());
        if (last)
            Put32LE(body, 0);  // users left unshown
    }
    Bytes inner;
    Put16LE(inner, static_cast<uint16_t>(8 + body.size()));
    Put32LE(inner, owner);
    Put16LE(inner, 0x07DA);
    Put16LE(inner, metaSequence);
    inner.insert(inner.end(), body.begin(), body.end());
    Bytes data;
    PutTlv(data, 0x0001, inner);
    return Snac(0x15, 0x03, 0, 0, data);
}

std::vector<Bytes> SearchReplies(uint32_t owner, const Bytes& request, const std::map<uint32_t, FoundUser>& directory)
{
    // The fixed header takes 12 bytes, so this check makes the reads at 6, 8 and 10 valid. An
    // empty result means the request is no search, unlike a search without hits, which gets one
    // reply.
    if (request.size() < 12 || Le16(request, 6) != 0x07D0)
        return {};
    const uint16_t metaSequence = Le16(request, 8);
    const uint16_t subtype = Le16(request, 10);
    // Other requests (details, saves) are no search.
    if (subtype != 0x0569 && subtype != 0x0573 && subtype != 0x055F)
        return {};
    std::map<uint16_t, Bytes> tlvs = SearchTlvs(request, 12);
    std::vector<const FoundUser*> found;
    // The map is walked by ascending number, so replies come in that order.
    for (const auto& [number, user] : directory) {
        bool match = false;
        if (subtype == 0x0569) {
            // A missing TLV is inserted as an empty value, which then fails the size check before
            // any byte is read.
            const Bytes& value = tlvs[0x0136];
            match = value.size() == 4 &&
                    (value[0] | value[1] << 8 | value[2] << 16 | static_cast<uint32_t>(value[3]) << 24) == number;
        } else if (subtype == 0x0573) {
            match = TextOf(tlvs[0x015E]) == user.email;
        } else if (subtype == 0x055F) {
            match = tlvs.count(0x0154) && TextOf(tlvs[0x0154]) == user.nickname;
        } else {
            return {};
        }
        if (match)
            found.push_back(&user);
    }
    std::vector<Bytes> replies;
    for (size_t i = 0; i < found.size(); ++i)
        replies.push_back(SearchReply(owner, metaSequence, found[i], i + 1 == found.size()));
    if (found.empty())
        replies.push_back(SearchReply(owner, metaSequence, nullptr, true));
    return replies;
}

}  // namespace OscarServerFrames
