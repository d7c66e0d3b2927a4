/*
 * Matches in one loop without recursion, going back to the latest star when a later unit does not
 * fit.
 */
#include "CWildcard.h"

bool CWildcard::HasWildcards(const std::u16string& pattern)
{
    return pattern.find_first_of(u"*?") != std::u16string::npos;
}

bool CWildcard::Matches(const std::u16string& pattern, const std::u16string& name)
{
    if (pattern == u"*.*")
        return true;
    // Greedy match remembering the last '*' to backtrack to.
    size_t p = 0, n = 0;
    size_t starP = std::u16string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string::npos) {
            // The star swallows one more unit: for *ab against aab, b fails at n = 1, so matching
            // resumes there with p = 1 and succeeds.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}
