// Events a Vup account posts to its own queue (sender VupProtocolGuid).
#pragma once

namespace VupEvents {

// Opens the service connection after a successful login reply.
inline constexpr const char16_t* ConnectToBos = u"Connect to BOS server";
// The login timer ran out; argument 1 the number of the login it watched.
inline constexpr const char16_t* LoginTimeout = u"Login timeout";
// A change asked for on the GUI thread, carried out on the account's thread:
// argument 1 the value.
inline constexpr const char16_t* ApplyXStatus = u"Apply X status";
inline constexpr const char16_t* ApplyPrivacy = u"Apply privacy";
inline constexpr const char16_t* ApplyStatus = u"Apply status";

}  // namespace VupEvents
