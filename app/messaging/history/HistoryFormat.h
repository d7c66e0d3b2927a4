// The history file: one per contact, all integers big-endian, texts UTF-8.
//
//   0  3  "JHX"                 34 4  count of records
//   3  1  version (1)           38 4  number of the newest record
//   4  4  total record bytes    42 2  flags (1)
//   8 26  reserved, 0           44    account name, then alias: each a 16-bit
//                                     length n and n bytes (text + one 0 byte)
// then the records, oldest first: 16-bit 1, 32-bit L, L bytes of TLVs
// (16-bit type, 16-bit length, value): 1 record number (32-bit), 2 time
// (32-bit seconds since 1970 UTC), 3 {direction 0 received / 1 sent, 0, 1},
// 4 the text, and 5 (empty) on a record that continues the one before it.
// "total record bytes" is the sum of 6 + L over the records.
//
// A text longer than one TLV holds (65535 bytes) is stored as a run of
// records, the later ones marked with TLV 5; a reader that does not know the
// mark shows the run as several messages, one after the other. A run whose
// later records were lost to damage is carried on with one more record that
// holds only HistoryCutEndMark.
#pragma once

#include <cstdint>
#include <string>

enum HistoryResult {
    HistoryOk = 0,
    HistoryCannotOpen = 1,  // the file cannot be opened or created
    HistoryShort = 2,       // the header, a name or the records are shorter than stated
    HistoryBadVersion = 3,  // the version is not 1
    HistoryIoFailed = 4,    // a write failed, or a record cannot be read whole
};

inline constexpr unsigned HistoryFixedHeaderSize = 44;
inline constexpr unsigned HistoryRecordHeadSize = 6;
inline constexpr unsigned HistoryMaxText = 0xFFFF;      // bytes in TLV 4 of one record
inline constexpr unsigned HistoryMaxName = 0xFFFF - 1;  // bytes of a name before its 0

// A record that a longer text goes on from holds at least this many bytes of
// it (the text is split before a character of at most 4 bytes).
inline constexpr unsigned HistoryFullText = HistoryMaxText - 3;

// Put before a text whose beginning was not read, and after one whose end was not.
inline constexpr char HistoryCutMark[] = "\xE2\x80\xA6 ";     // an ellipsis and a space
inline constexpr char HistoryCutEndMark[] = " \xE2\x80\xA6";  // a space and an ellipsis

struct HistoryHeader {
    uint8_t version = 1;
    uint32_t totalBytes = 0;
    uint32_t count = 0;
    uint32_t lastNumber = 0;
    uint16_t flags = 1;
    // The names' fields exactly as stored: the UTF-8 text and its 0 byte in
    // files written here, whatever the length said in files from elsewhere.
    std::string accountName;
    std::string alias;

    // Bytes of the header as written: the fixed part and both names.
    unsigned Size() const
    {
        return HistoryFixedHeaderSize + 2 + static_cast<unsigned>(accountName.size()) + 2 +
               static_cast<unsigned>(alias.size());
    }

    // A stored name field for a text: its UTF-8 and one 0 byte.
    static std::string NameField(const std::string& utf8) { return utf8 + std::string(1, '\0'); }

};

struct HistoryRecord {
    uint32_t number = 0;
    uint32_t time = 0;
    uint8_t direction = 0;  // 0 received, 1 sent
    std::string text;       // UTF-8
    bool continued = false;  // continues the record before it (TLV 5)
};

// What is known of a record without its text's bytes.
struct HistoryRecordHead {
    uint32_t number = 0;
    uint32_t time = 0;
    uint8_t direction = 0;
    bool continued = false;
    uint32_t textSize = 0;
};
