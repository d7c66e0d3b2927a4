// One attribute of an element: its name as written (prefix included) and
// its value as plain text (entities decoded, never escaped). Both views
// point into the element's tree and live as long as the attribute.
#pragma once

#include <string_view>

struct XmlAttribute {
    std::string_view name;
    std::u16string_view value;
};
