// Whether a file may be trusted with running code in this process: the file
// and every folder above it, up to the root, are owned by the current user or
// root and cannot be changed by group or others (a sticky folder owned by root
// or us, such as /tmp, only lets its users change their own entries).
#pragma once

#include <string>

#pragma GCC visibility push(default)

namespace jux {

// path must be absolute. On success, fd (when given) receives the file,
// opened read-only without following a link in its last part; the caller
// closes it. False with errno EACCES when refused, else the open's errno.
bool OpenTrustedFile(const std::string& path, int* fd);

// Whether nobody else can change the folder at path (absolute, without "."
// or ".." parts) or any folder above it. With closed, the folder itself must
// not be writable by group or others even when sticky: nobody else can add
// an entry to it.
bool IsTrustedFolder(const std::string& path, bool closed);

}  // namespace jux

#pragma GCC visibility pop
