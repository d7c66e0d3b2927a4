// Operations on one history file (format in HistoryFormat.h), each under one
// process-wide lock: the writer runs on the contact-list control's thread,
// readers and delete on the GUI thread. Files are opened without sharing.
// The file of the last append stays open for the next one (a run of messages
// to one contact); any other call closes it first, and CloseWriter closes it.
//
// Appending writes the record first, at the end that the header states, and
// only then the header: a record is counted only once it is whole, and a
// failed write is cut back off, so the count never promises a record that is
// not there. A process killed in between leaves an uncounted tail, which the
// next append overwrites.
//
// A file that cannot be appended to (a header that does not read, another
// version, records that do not run whole to where the header says they end,
// a count that cannot grow) is renamed aside, never deleted, and a new file
// is started in its place: new messages are never dropped for old damage.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CJuxString.h"
#include "HistoryFormat.h"

class CHistoryReader;

class CHistoryFile {
public:
    // Appends one message to the file at path (a device path), creating the
    // file with the two names in its header when it is missing or empty. A
    // text over 65535 UTF-8 bytes takes several records, split on character
    // boundaries. A HistoryResult. When the file was damaged, movedAside
    // (when given) gets the name it now has; otherwise it is left as it was.
    static int Append(const CJuxString& path, const CJuxString& accountName, const CJuxString& alias,
                      uint32_t time, int direction, const CJuxString& text, CJuxString* movedAside = nullptr);

    // The newest `last` records (every record when last < 0 or when there are
    // no more), oldest first; a run of records of one long text comes back as
    // one, and a run whose start lies before the newest `last` records begins
    // with HistoryCutMark. A record that cannot be read whole ends the
    // list: the records before it are kept and the result is HistoryIoFailed,
    // as it is when the records do not end where the header's total says.
    static int Read(const CJuxString& path, int last, std::vector<HistoryRecord>& records,
                    HistoryHeader* header = nullptr);

    // The messages whose first record is one of the records numbered first ..
    // first + count - 1 (0 the oldest), oldest first, each with every record
    // of its text; records that continue a message begun before `first` are
    // left to that message. A HistoryResult as for Read; the messages read
    // before a damaged record are kept.
    static int ReadRange(const CJuxString& path, int first, int count, std::vector<HistoryRecord>& records);
    // How many records read whole from the start, and how many messages they
    // hold (a long text's run of records is one message).
    static int Count(const CJuxString& path, int& records, int& messages);

    // True when the file was there and is gone.
    static bool Delete(const CJuxString& path);

    // UTF-8 of a text, at most maxBytes, cut before a character that does not fit.
    static std::string ToUtf8(const CJuxString& text, size_t maxBytes);
    // Pieces of at most maxBytes each, split before a character that does not fit.
    static std::vector<std::string> SplitUtf8(const std::string& bytes, size_t maxBytes);

    static std::vector<unsigned char> EncodeHeader(const HistoryHeader& header);
    static std::vector<unsigned char> EncodeRecord(const HistoryRecord& record);

    static void CloseWriter();

    static std::mutex& Lock();

private:
    struct WriterCache;
    static WriterCache& Cache();
    // Makes the cache hold the file at path with its header read and its
    // records checked; size: the file's size now.
    static int OpenForAppend(const CJuxString& path, const CJuxString& accountName, const CJuxString& alias,
                             uint64_t& size);
    // Renames the file at path to a free name beside it; that name, or empty.
    static CJuxString MoveAside(const CJuxString& path);
    // Under the lock, with the writer's file closed: opens the file at path,
    // reads its header (into headerOut when given, whatever it holds) and
    // hands both to `read`; a HistoryResult.
    static int WithReader(const CJuxString& path,
                          const std::function<int(CHistoryReader& reader, const HistoryHeader& header)>& read,
                          HistoryHeader* headerOut = nullptr);
};
