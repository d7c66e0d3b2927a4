// The libraries a library finds through $ORIGIN in its search folders or in
// its needed names: each must pass the same trust check as the library, and
// nobody else may be able to add one where the loader will look for it.
// Libraries the process has loaded already are not looked for again.
#pragma once

#include <string>

namespace jux {

// fd is the checked library at path (absolute, its real location). On false,
// refused names the file or folder that others could change.
bool OriginDependenciesTrusted(int fd, const std::string& path, std::string* refused);

}  // namespace jux
