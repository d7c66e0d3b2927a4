// Names of the contact-list service's events (sender ContactListGuid) and of
// the requests it posts to its own queue "CL".
#pragma once

namespace ContactList::Events {

// Announcements, in the order the service declares them.
inline constexpr const char16_t* TransactionBegin = u"Transaction begin";
inline constexpr const char16_t* TransactionEnd = u"Transaction end";
inline constexpr const char16_t* GroupAdded = u"Group added";
inline constexpr const char16_t* GroupDelete = u"Group delete";
inline constexpr const char16_t* GroupChanged = u"Group changed";
inline constexpr const char16_t* ContactAdded = u"Contact added";
inline constexpr const char16_t* ContactDelete = u"Contact delete";
inline constexpr const char16_t* ContactStatusChanged = u"Contact status changed";
inline constexpr const char16_t* ContactChanged = u"Contact changed";
inline constexpr const char16_t* MessageReceived = u"Message received";
inline constexpr const char16_t* MessageAckReceived = u"Message ack received";

inline constexpr const char16_t* const Announcements[] = {
    TransactionBegin, TransactionEnd,       GroupAdded,     GroupDelete,     GroupChanged,       ContactAdded,
    ContactDelete,    ContactStatusChanged, ContactChanged, MessageReceived, MessageAckReceived,
};

// Requests to the service's own queue ("Group delete", "Contact delete",
// "Message received" and "Message ack received" share their event's name).
inline constexpr const char16_t* ContactMove = u"Contact move";

}  // namespace ContactList::Events

namespace ContactList::Keys {

// Properties the main program itself reads or writes.
inline constexpr const char16_t* AccountName = u"Account name";
inline constexpr const char16_t* Alias = u"CL Alias";
inline constexpr const char16_t* GroupOpen = u"CLCtrl group open";

}  // namespace ContactList::Keys
