// Names of the events between the protocols manager and the accounts. Requests
// go to an account's queue with sender ProtocolsGuid; reports come back to the
// manager's queue with the protocol's GUID as sender and the account number as
// the first argument.
#pragma once

namespace Protocols::Events {

// Requests to an account.
inline constexpr const char16_t* Create = u"Create";
inline constexpr const char16_t* Destroy = u"Destroy";
inline constexpr const char16_t* LangChange = u"Lang change";
inline constexpr const char16_t* GetAccountName = u"Get account name";
inline constexpr const char16_t* GetImages = u"Get images";
inline constexpr const char16_t* GetContactStatusInfo = u"Get contact status info";
inline constexpr const char16_t* InitRootMenu = u"Init root menu";
inline constexpr const char16_t* InitGroupMenu = u"Init group menu";
inline constexpr const char16_t* InitContactMenu = u"Init contact menu";
inline constexpr const char16_t* InitMessageWindowMenu = u"Init message window menu";
inline constexpr const char16_t* CreateGroup = u"Create group";
inline constexpr const char16_t* RenameGroup = u"Rename group";
inline constexpr const char16_t* DeleteGroup = u"Delete group";
inline constexpr const char16_t* RenameContact = u"Rename contact";
inline constexpr const char16_t* MoveContact = u"Move contact";
inline constexpr const char16_t* DeleteContact = u"Delete contact";
inline constexpr const char16_t* ContactAddedToNotInList = u"Contact added to not in list";
inline constexpr const char16_t* SendMessage = u"Send message";
inline constexpr const char16_t* GetAccountDetailsDlgInfo = u"Get account details dlg info";
inline constexpr const char16_t* GetContactDetailsDlgInfo = u"Get contact details dlg info";
inline constexpr const char16_t* Search = u"Search";
inline constexpr const char16_t* GetFindUserDlgInfo = u"Get find user dlg info";
inline constexpr const char16_t* InitFindMenu = u"Init find menu";
inline constexpr const char16_t* SetStatus = u"Set status";
inline constexpr const char16_t* GetStatus = u"Get status";
inline constexpr const char16_t* GetStatusInfo = u"Get status info";
inline constexpr const char16_t* GetStatusMenuInfo = u"Get status menu info";
inline constexpr const char16_t* GetOptionsDlgInfo = u"Get options dlg info";

// Reports from an account; the manager fires the same names again as its own.
inline constexpr const char16_t* StatusChanged = u"Status changed";
inline constexpr const char16_t* AccountChanged = u"Account changed";
inline constexpr const char16_t* Warning = u"Warning";
inline constexpr const char16_t* SearchResult = u"Search result";
inline constexpr const char16_t* DetailsReceived = u"Details received";
inline constexpr const char16_t* ContactDetailsReceived = u"Contact details received";

// Further events the manager declares.
inline constexpr const char16_t* Added = u"Added";
inline constexpr const char16_t* Deleted = u"Deleted";
inline constexpr const char16_t* MessageSent = u"Message sent";

}  // namespace Protocols::Events
