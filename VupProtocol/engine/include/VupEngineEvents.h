// Events a Vup account posts to its own queue (sender VupProtocolGuid).
#pragma once

namespace VupEvents {

// Opens the service connection after a successful login reply.
inline constexpr const char16_t* ConnectToBos = u"Connect to BOS server";
// Bytes of the connection are still waiting after a slice of reading.
inline constexpr const char16_t* ReadOn = u"Read on";
// The login timer ran out; argument 1 the number of the login it watched.
inline constexpr const char16_t* LoginTimeout = u"Login timeout";
// A change asked for on the GUI thread, carried out on the account's thread:
// argument 1 the value.
inline constexpr const char16_t* ApplyXStatus = u"Apply X status";
inline constexpr const char16_t* ApplyPrivacy = u"Apply privacy";
inline constexpr const char16_t* ApplyStatus = u"Apply status";
// A menu item's command: argument 1 the command, argument 2 the subject.
inline constexpr const char16_t* MenuCommand = u"Menu command";
// The add-contact and authorization-request dialogs (VupAccountDialogs.cpp):
// the group names asked for before the dialog opens (sent), the contact to
// add after OK, and the request text for a contact (argument 1 the contact,
// argument 2 the text).
inline constexpr const char16_t* GetGroupNames = u"Get group names";
inline constexpr const char16_t* AddContact = u"Add contact";
inline constexpr const char16_t* RequestAuth = u"Request authorization";

}  // namespace VupEvents
