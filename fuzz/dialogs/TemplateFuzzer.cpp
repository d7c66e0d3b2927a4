// Any bytes as a dialog template and as a menu template, read within their size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../platform/dialogs/CDialogTemplate.h"
#include "../../platform/menus/CMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<uint8_t> copy(data, data + size);  // exactly `size` bytes
    auto t = jux::dialogs::DialogTemplate::Read(copy.data(), copy.size());
    if (t) {
        for (const auto& item : t->items) {
            (void)item.className.size();
        }
    }
    if (HMENU menu = jux::menus::LoadMenuFromData(copy.data(), copy.size())) {
        DestroyMenu(menu);
    }
    return 0;
}
