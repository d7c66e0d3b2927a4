/*
 * Takes the captions of keys 0 and 1 from the texts 151 and 152.
 */
#include "VupSoftKeys.h"

#include "CVupTexts.h"

int GetVupSoftKeyCap(int key, CJuxString& caption) {
    switch (key) {
        case 0:
            return CVupTexts::Find(151, caption) ? 1 : 0;
        case 1:
            return CVupTexts::Find(152, caption) ? 1 : 0;
        default:
            return 0;
    }
}
