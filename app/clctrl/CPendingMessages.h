// The messages that wait to be seen, contact by contact: how many there are,
// the marks the list and the notices need, and the newest few of each
// contact kept whole. Older ones are folded into counts; of those only the
// texts that no history holds and no chat shows yet are kept, so a flood of
// messages to a closed chat costs no memory once its history has them.
//
// Not locked: the contact-list control holds its tree lock around every call.
#pragma once

#include <vector>

#include "PendingEntry.h"

class CPendingMessages {
public:
    // Messages of a contact kept whole (the newest).
    static constexpr size_t KeptWhole = 8;

    void Add(const PendingEntry& entry);

    // The picture of the contact's oldest unread message; -1 when none.
    int UnreadImage(int contact) const;
    bool HasUnreadInGroup(int group) const;
    bool HasUnreadForAccount(int account) const;
    bool HasAnyUnread() const;
    // Waiting messages of the contact, read or not, and the unread ones.
    int Count(int contact) const;
    int UnreadCount(int contact) const;
    bool Has(int contact) const { return Find(contact) != nullptr; }

    // Every message of the contact goes: how many there were.
    int Remove(int contact);
    // Every message of the contact (when not 0) and of the account (when
    // not 0) goes; the contacts they were of.
    std::vector<int> RemoveOf(int contact, int account);
    std::vector<int> ContactsInGroup(int group) const;
    // The contact is shown in another place now; whether it has unread ones.
    bool Move(int contact, int group, int account);

    // The contact of a message's serial; 0 when none waits.
    int ContactOf(int serial) const;
    // A notice's "Hide": its contact's messages up to the serial are read,
    // the folded ones with them (later messages join a waiting notice).
    // Whether anything changed.
    bool MarkRead(int serial);
    // The contact's unread messages shown with the image are read.
    bool MarkReadWithImage(int contact, int image);

    // The contact's messages with these serials are in the history now.
    void Stored(int contact, const std::vector<int>& serials);
    // The contact's messages that a write failed to put in the history and
    // that no chat shows yet, oldest first; oldestOnly:
    // the first of them alone.
    std::vector<PendingEntry> Unwritten(int contact, bool oldestOnly);

    // What a chat opened for the contact shows of them: `stored` of the
    // newest messages in its history, then `items` (oldest first), the
    // others that no chat shows yet. `storedWhole`: the stored ones kept whole,
    // for a history that lost them. From then on every one counts as shown.
    struct ForChat {
        int stored = 0;
        std::vector<PendingEntry> items;
        std::vector<PendingEntry> storedWhole;
    };
    ForChat TakeForChat(int contact);

    // The messages kept whole, oldest first.
    std::vector<PendingEntry> Whole() const;
    void Clear() { m_contacts.clear(); }

private:
    struct Run {
        int image;
        int kind;
        int count;
    };
    struct SerialSpan {
        int first;
        int last;
    };
    // Spans of folded serials kept for a contact at most.
    static constexpr size_t MaxSerialSpans = 1024;
    struct Text {
        int serial;
        int kind;
        int image;
        CTime time;
        CJuxString text;
    };
    struct Contact {
        int contact = 0;
        int account = 0;
        int group = 0;
        int stored = 0;  // messages the history holds, folded or whole
        std::vector<PendingEntry> whole;  // at most KeptWhole
        int folded = 0;
        // Serials of the folded messages, oldest first: a span holds this
        // contact's alone, but for the first when `foldedCoarse`: once there
        // are too many spans, the oldest are joined into one.
        std::vector<SerialSpan> foldedSerials;
        bool foldedCoarse = false;
        std::vector<Run> foldedUnread;  // oldest first
        std::vector<Text> texts;        // folded, in no history and no chat yet
        int Unread() const;
        void Fold();
        // Whether a folded message has the serial: by the exact spans, or
        // (coarse) by the first span when it is a joined one.
        bool HasFolded(int serial, bool coarse) const;
        // The folded message as an entry; take: its text moves out.
        PendingEntry Unfold(Text& text, bool take) const;
    };

    Contact* Find(int contact);
    const Contact* Find(int contact) const;
    template <class F>
    bool AnyUnread(F&& match) const;

    std::vector<Contact> m_contacts;  // in the order their first message came
};
