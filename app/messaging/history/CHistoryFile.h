// Operations on one history file (format in HistoryFormat.h). Each file has
// a lock of its own, so that an append to one contact's file never waits for
// a read of another's; the writer runs on the contact-list control's thread,
// readers and delete on the GUI thread. Files are opened without sharing.
// The file of the last append stays open for the next one (a run of messages
// to one contact); a read or delete of that file closes it first, and
// CloseWriter closes it.
//
// Messages and records: a text longer than one record holds is a run of
// records, read back as one message. Messages are numbered 0, 1, 2 ... from
// the oldest; where each begins is kept per file (built once by walking the
// records, then extended by each append), so reading messages n .. n + k
// costs the same however long the file is.
//
// Appending writes the record first, at the end that the header states, and
// only then the header: a record is counted only once it is whole, and a
// failed write is cut back off, so the count never promises a record that is
// not there. A process killed in between leaves an uncounted tail, which the
// next append overwrites.
//
// A damaged file (a header that does not read, records that do not run whole
// to where the header says they end, a count that cannot grow) is renamed
// aside, never deleted; its records that read whole, from the first on, are
// carried into a new file in its place, and the new message follows them. A
// long message whose later records may be lost is carried with the cut mark
// at its end, and readers of the damaged file show it so too. A
// file of another version is not damaged: it is left as it is and nothing is
// appended to it (HistoryBadVersion).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CJuxString.h"
#include "HistoryFormat.h"

class CHistoryFile {
public:
    // What an append did to a damaged file.
    struct MovedAside {
        CJuxString path;   // the name the damaged file now has; empty when none was moved
        int keptMessages = 0;  // messages carried from it into the new file
    };

    // Appends one message to the file at path (a device path), creating the
    // file with the two names in its header when it is missing or empty. A
    // text over 65535 UTF-8 bytes takes several records, split on character
    // boundaries. A HistoryResult; after a failure GetLastError tells the
    // system's reason. When the file was damaged, movedAside (when given)
    // says where it went and what was kept.
    static int Append(const CJuxString& path, const CJuxString& accountName, const CJuxString& alias,
                      uint32_t time, int direction, const CJuxString& text, MovedAside* movedAside = nullptr);

    // The newest `last` messages (every message when last < 0 or when there
    // are no more), oldest first, each with the text of all its records.
    // firstMessage (when given) gets the number of the first one (the number
    // of messages when none). Records that do not read whole end the list:
    // the messages before them are given (the last one marked as cut when
    // its end may be among them) and the result is HistoryIoFailed,
    // as it is when the records do not end where the header's total says.
    static int Read(const CJuxString& path, int last, std::vector<HistoryRecord>& records,
                    HistoryHeader* header = nullptr, int* firstMessage = nullptr);

    // Messages first .. first + count - 1 (0 the oldest), oldest first; a
    // HistoryResult as for Read.
    static int ReadRange(const CJuxString& path, int first, int count, std::vector<HistoryRecord>& records);
    // How many records read whole from the start, and how many messages they hold.
    static int Count(const CJuxString& path, int& records, int& messages);

    // True when a file is there whose version is not 1.
    static bool IsOtherVersion(const CJuxString& path);

    // True when the file was there and is gone.
    static bool Delete(const CJuxString& path);

    // UTF-8 of a text, at most maxBytes, cut before a character that does not fit.
    static std::string ToUtf8(const CJuxString& text, size_t maxBytes);
    // Pieces of at most maxBytes each, split before a character that does not fit.
    static std::vector<std::string> SplitUtf8(const std::string& bytes, size_t maxBytes);

    static std::vector<unsigned char> EncodeHeader(const HistoryHeader& header);
    static std::vector<unsigned char> EncodeRecord(const HistoryRecord& record);

    static void CloseWriter();

    // What is kept per file (CHistoryFile.cpp alone uses it).
    struct Entry;

private:
    // The state kept for the file at path (created on first use).
    static std::shared_ptr<Entry> EntryFor(const CJuxString& path);
};
