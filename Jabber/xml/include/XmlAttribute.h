// One attribute of an element: its name as written (prefix included) and
// its value as plain text (entities decoded, never escaped).
#pragma once

#include <string>

struct XmlAttribute {
    std::string name;
    std::u16string value;
};
