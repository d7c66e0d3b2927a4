// The state of a contact as its account reports it: status code, the icon
// places in front of the name (place 0 is the status icon) and the extra icon
// places at the right; each place is a list of image ids drawn over each other.
#pragma once

#include "CJuxArray.h"

struct ContactStatus {
    int status = 0;
    CJuxArray<CJuxArray<int>> statusImages{10};
    CJuxArray<CJuxArray<int>> extraImages{10};

    ContactStatus() = default;
    ContactStatus(const ContactStatus& other) = default;
    ContactStatus& operator=(const ContactStatus& other) = default;
};
