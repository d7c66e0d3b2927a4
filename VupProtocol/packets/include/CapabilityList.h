// A contact's capabilities in the order announced, duplicates allowed; a GUID
// the map does not know is held with empty texts.
#pragma once

#include "Capability.h"

#include <vector>

using CapabilityList = std::vector<Capability>;
