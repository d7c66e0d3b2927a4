// The live accounts of the plug-in by handle. Written by CreateAccount and
// DestroyAccount; read by the page and menu callbacks on the GUI thread.
#pragma once

#include <memory>

class JabberAccount;

namespace JabberAccounts {

void Insert(unsigned handle, std::unique_ptr<JabberAccount> account);
// Takes the account out of the map once no caller holds it; null for an
// unknown handle. Not to be called while holding that account.
std::unique_ptr<JabberAccount> Take(unsigned handle);
bool IsEmpty();

}  // namespace JabberAccounts

// The live account with that account number, or null; it stays alive while
// the reference is held.
std::shared_ptr<JabberAccount> FindAccountByKey(int accountNumber);
