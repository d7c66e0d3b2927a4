// Bodies of the notification bubbles. Outside text (messages, names) is
// escaped first, so that it shows as written, and only then gets its line
// breaks and smiley pictures.
#pragma once

#include "CJuxString.h"

class CSmileySet;

// At most this many smileys of one message become pictures.
inline constexpr int kMaxBubbleSmileys = 5;

// '&', '<', '>' and '"' as entities.
CJuxString EscapeHtml(const CJuxString& text);

// The body of a message bubble: the text escaped, each CR LF pair as "<br>",
// and with `set` (may be null) up to kMaxBubbleSmileys codes as picture tags:
// longer codes before shorter ones (so ":-))" is not taken for ":-)" and a
// parenthesis), then in set order, each code's occurrences from left to right.
CJuxString BuildMessageHtml(const CJuxString& text, CSmileySet* set);

// The body of a status bubble.
CJuxString BuildStatusHtml(const CJuxString& alias, bool online, const CJuxString& statusWord,
                           const CJuxString& protocol, const CJuxString& account);
