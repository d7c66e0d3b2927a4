// Every entry of a chat log in the order it shows them, whether laid out or
// not: the stored messages, read back from their source, with the info lines
// and separators that came between them, kept here as the items they were
// made from. Without a source the messages are kept here too, so the whole
// log stays reachable: scrolling, search and copy all cover it.
//
// Entries are numbered 0, 1, 2 ... oldest first; stored messages have their
// own numbers in the source. GUI thread, as the view that owns it.
#pragma once

#include <vector>

#include "ChatMessageItem.h"
#include "IChatLogSource.h"

class CChatLogEntries {
public:
    // The log from scratch: `stored` messages of the source (not owned;
    // null: messages are kept here) and nothing else.
    void Reset(IChatLogSource* source, int stored);
    // Forgets every entry; a source's messages before the new start are not
    // read again.
    void Clear();
    // Appends an entry: a message counts as the next stored one (the source
    // has it, or it is kept here); an info line, a separator and a message
    // the source does not have (`unsaved`) are kept here. Other kinds are not
    // entries.
    void Append(const ChatMessageItem& item);
    // `count` more messages the source holds join the end of the log.
    void AppendStored(int count);
    // The items of entries first .. first + count - 1 that exist, oldest first.
    void Load(int first, int count, std::vector<ChatMessageItem>& items) const;
    // The newest outgoing message kept here with the id gets the picture.
    void SetMessageAck(int messageId, int image);

    int Count() const { return m_messages + static_cast<int>(m_extras.size()); }
    // Messages of the log, those kept as unsaved among them too.
    int Messages() const { return m_messages + m_unsaved; }
    bool HasSource() const { return m_source != nullptr; }

    static bool IsMessage(int kind) { return kind == ChatMessageItem::Incoming || kind == ChatMessageItem::Outgoing; }
    static bool IsEntry(int kind) { return kind >= ChatMessageItem::Incoming && kind <= ChatMessageItem::Separator; }

private:
    // An entry kept here among the stored messages, and the number of
    // messages before it.
    struct Extra {
        int after;
        ChatMessageItem item;
    };
    // Extras whose entry number is below `entry`.
    int ExtrasBefore(int entry) const;
    void LoadMessages(int first, int count, std::vector<ChatMessageItem>& items) const;

    IChatLogSource* m_source = nullptr;
    int m_sourceBase = 0;  // source number of the log's message 0
    int m_messages = 0;
    std::vector<ChatMessageItem> m_kept;  // the messages, without a source
    std::vector<Extra> m_extras;          // in log order
    int m_unsaved = 0;                    // messages among the extras
};
