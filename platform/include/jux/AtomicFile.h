// Whole-file rewrites that a crash or a planted link cannot spoil: the data
// goes to "<path>.tmp" (any old entry of that name removed, then created
// anew, never through a link), is flushed, renamed over the file, and the
// folder is flushed. On any error the old file stays as it was.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#pragma GCC visibility push(default)

namespace jux {

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, mode_t mode);

}  // namespace jux

#pragma GCC visibility pop
