// Test-only hooks of the contact-list service.
#pragma once

#include <functional>

// Runs on whichever thread asks the protocols manager for an account's key in
// "CL data", between finding the manager and asking it; empty: nothing runs.
void SetAccountKeyHook(std::function<void()> hook);
