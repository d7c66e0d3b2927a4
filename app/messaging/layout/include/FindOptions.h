// Options of a search in a chat log.
#pragma once

struct FindOptions {
    int wholeWord = 0;
    int matchCase = 0;
};
