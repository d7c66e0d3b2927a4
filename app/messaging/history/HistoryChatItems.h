// A loaded history message as a chat-log item (message id 0: history
// messages get no delivery pictures).
#pragma once

#include "CHistoryStore.h"
#include "ChatMessageItem.h"

inline ChatMessageItem ToChatMessageItem(const HistoryItem& item)
{
    ChatMessageItem chat{};
    chat.kind = item.kind;
    chat.messageId = 0;
    chat.imageId = item.image;
    chat.sender = item.sender;
    chat.timeText = item.timeText;
    chat.text = item.text;
    return chat;
}
