// The live accounts of the plug-in by handle. Written by CreateAccount and
// DestroyAccount; read by the page and menu callbacks on the GUI thread.
#pragma once

#include <memory>

class JabberAccount;

namespace JabberAccounts {

void Insert(unsigned handle, std::unique_ptr<JabberAccount> account);
// Takes the account out of the map; null for an unknown handle.
std::unique_ptr<JabberAccount> Take(unsigned handle);
bool IsEmpty();

}  // namespace JabberAccounts

// The live account with that account number, or null.
JabberAccount* FindAccountByKey(int accountNumber);
