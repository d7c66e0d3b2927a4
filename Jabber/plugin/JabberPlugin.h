// Plug-in-wide operations of the Jabber plug-in, for its pages and menus.
#pragma once

#include "CJuxString.h"

class JabberAccount;

// The folder of the plug-in's library, with its trailing separator.
CJuxString GetPluginFolder();
// FindAccountByKey: see JabberAccounts.h.
