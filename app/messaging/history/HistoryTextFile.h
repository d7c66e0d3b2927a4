// The history viewer's text export: UTF-8 preceded by the byte-order mark
// EF BB BF, no terminator. The file is written beside its place under a
// temporary name, flushed and renamed over it, so a failed save leaves an
// older file as it was.
#pragma once

#include <string>

#include "CJuxString.h"

bool WriteHistoryText(const CJuxString& path, const std::u16string& text);

// A text file's place beside the history file, with ".txt" for ".jhx";
// empty without a history path.
CJuxString HistoryTextPath(const CJuxString& historyPath);
