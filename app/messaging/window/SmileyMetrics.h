// Sizes of the current set's smileys.
#pragma once

class CSmileySet;

namespace SmileyMetrics {

// The current set of the appearance manager (after its loader finished),
// or null.
CSmileySet* CurrentSet();
// Width and height of smiley `index` of the current set; 0 when it has none.
int Width(int index);
int Height(int index);

}  // namespace SmileyMetrics
