// The account's vCard exchange with the server: requests (the own vCard and
// contacts'), answers stored as details, and publication of the own details.
// The server's own vCard is kept per account so that a publication keeps
// what these details do not describe (the photo, ...) and is sent only when
// a detail changed.
//
// Requests and answers run on the account's queue thread; PublishVCard runs
// on the GUI thread and only sends (under the account's send lock).
#pragma once

#include <string>

#include "VCardValues.h"

class JabberAccount;
class JabberSettings;
class XmlNode;

namespace JabberVCard {

// Asks the server for the account's own vCard (a newer request replaces a
// pending one).
void RequestOwnVCard(JabberAccount& account);
// Asks for the vCard of a contact of the account (its "Account name").
void RequestContactVCard(JabberAccount& account, int contact);
// An answer to a request of the account: a result replaces the stored
// details (the own, or the contact's, but not own details the user changed
// and stored while it was awaited) and reports them; an error changes
// nothing.
void OnOwnVCardResult(int accountNumber, const std::u16string& jid, XmlNode* answer);
void OnContactVCardResult(int accountNumber, int contact, XmlNode* answer);
// Publishes the own details when they differ from the server's vCard: only
// over a copy of this JID's vCard that answered the latest request, or that
// a confirmed publication made. False when nothing was sent (offline, no
// fresh copy, nothing changed); while the answer to the latest request is
// awaited, the details changed since it was asked for are published over it
// when it comes. A refused
// publication is told to the user as a warning of the account.
bool PublishVCard(JabberAccount& account);

VCardValues OwnValues(const JabberSettings& settings);
// Clears the own details a vCard carries and writes the values.
void StoreOwnValues(const JabberSettings& settings, const VCardValues& values);

}  // namespace JabberVCard
