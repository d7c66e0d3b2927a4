// The history of every contact: where its file lives, saving a message,
// loading the log for a chat or the history viewer, deleting it, and the two
// switches "Hist Save" and "Hist Save Not in list" (HistoryGuid section).
//
// Services (settings store, contact list, protocols manager) are fetched from
// the services manager at each call; a missing one is treated as "nothing
// known". The object holds no state of its own (only which files a failed
// save was told of, once each per run, is kept for the process): make one
// where needed.
// Any thread; file operations are serialised by CHistoryFile's lock.
//
// Use from the message window (the contact-list control calls its
// IMessageWindow::SaveHistoryMessage with the same arguments):
//   CHistoryStore store(&services, programDir);
//   store.SaveHistoryMessage(contact, direction, unixTime, text);
//   store.LoadLastHistory(contact, settings.history.count, items, settings.formatting.ownName);
// and each loaded item becomes a chat-log item with ToChatMessageItem
// (HistoryChatItems.h).
#pragma once

#include <functional>
#include <vector>

#include "CJuxString.h"
#include "HistoryFormat.h"

namespace Services {
class CServicesManager;
}

// One loaded message as a chat log shows it.
struct HistoryItem {
    int kind = 0;   // 0 received, 1 sent
    int image = 0;  // skin picture: 22 received, 23 sent
    CJuxString sender;
    CJuxString timeText;
    CJuxString text;
};

class CHistoryStore {
public:
    // programDir: the program's folder with its trailing '/', which holds
    // "History/"; empty: the folder of the program file.
    // warn: tells the user a text (the notice of a history file moved aside).
    explicit CHistoryStore(Services::CServicesManager* services, const CJuxString& programDir = CJuxString(),
                           std::function<void(const CJuxString&)> warn = {});

    // Appends one message (direction 0 received, 1 sent; time in seconds
    // since 1970 UTC) when history is on for the contact's kind (in a group
    // or not). A HistoryResult: 0 also when saving is off; 1 when the
    // contact cannot be resolved to a file. stored (when given) says whether
    // the message is now in the file. A damaged file is moved aside, what
    // reads whole of it goes on in a new one after which the message is
    // added, and the user is told; a message that cannot be saved is told
    // once per contact file, with the file and the reason.
    int SaveHistoryMessage(int contact, int direction, unsigned time, const CJuxString& text,
                           bool* stored = nullptr);

    // Every message, oldest first, appended to items: received ones with
    // the contact's current "CL Alias" and picture 22, sent ones with ownName
    // and picture 23, time text "(" + short date + ")". On an error the items
    // read before it are still appended.
    int LoadHistory(int contact, std::vector<HistoryItem>& items, const CJuxString& ownName);
    // The newest n messages, oldest first (a long text stored in several
    // records is one message); firstMessage (when given) gets the number of
    // the first one given (the number of messages when none).
    int LoadLastHistory(int contact, int n, std::vector<HistoryItem>& items, const CJuxString& ownName,
                        int* firstMessage = nullptr);

    // Messages first .. first + count - 1 (0 the oldest), as LoadHistory
    // gives them.
    int LoadRange(int contact, int first, int count, std::vector<HistoryItem>& items, const CJuxString& ownName);
    // Records that read whole from the start, and the messages they hold.
    int CountHistory(int contact, int& records, int& messages);
    // Whether messages with the contact are saved (SaveHistoryMessage's test).
    bool IsSaved(int contact);

    bool DeleteHistory(int contact);

    // kind 0: contacts in a group; 1: contacts in no group or not in the list.
    bool IsHistoryEnabled(int kind);
    void SetHistoryEnabled(int kind, bool value);

    // <program folder>History/<protocol>_<own account>_<contact's account>.jhx,
    // creating the folder; empty when the contact cannot be resolved.
    CJuxString GetHistoryPath(int contact);
    // The file the contact's messages go to and come from: GetHistoryPath's,
    // unless a file of another version is there; that one is left as it is
    // and "<name>%v1.jhx" beside it is used (no escaped name has "%v").
    CJuxString GetHistoryFile(int contact);

private:
    int Load(int contact, int last, std::vector<HistoryItem>& items, const CJuxString& ownName, int* firstMessage);
    void ToItems(int contact, const std::vector<HistoryRecord>& records, std::vector<HistoryItem>& items,
                 const CJuxString& ownName);

    Services::CServicesManager* m_services;
    CJuxString m_programDir;
    std::function<void(const CJuxString&)> m_warn;
};
