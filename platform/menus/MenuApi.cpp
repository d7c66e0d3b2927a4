// Building and changing menus.
#include <cstring>

#include "CMenu.h"

using namespace jux::menus;

namespace {

// An item from the flags of AppendMenu, InsertMenu and ModifyMenu.
MenuItem ItemFrom(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    MenuItem item;
    // The separator flag wins over the others, and the text is then ignored.
    if (flags & MF_SEPARATOR) {
        item.type = MFT_SEPARATOR;
    } else if (flags & MF_OWNERDRAW) {
        item.type = MFT_OWNERDRAW;
        // For an owner-drawn item the pointer is the owner's own value; it is stored and never
        // read as text.
        item.data = reinterpret_cast<ULONG_PTR>(text);
    } else {
        item.type = MFT_STRING;
        item.text = text ? text : u"";
    }
    // Grayed and disabled become the same state here, so a disabled item is also shown grey.
    item.state = (flags & (MF_GRAYED | MF_DISABLED) ? MFS_GRAYED : 0) | (flags & MF_CHECKED ? MFS_CHECKED : 0) |
                 (flags & MF_DEFAULT ? MFS_DEFAULT : 0);
    if (flags & MF_POPUP) {
        item.subMenu = reinterpret_cast<HMENU>(idOrPopup);
        if (Menu* sub = FindMenu(item.subMenu)) {
            // A menu made by CreateMenu turns into a popup once it hangs under an item.
            sub->popup = true;
        }
    } else {
        item.id = static_cast<UINT>(idOrPopup);
    }
    return item;
}

// Callers ask this before they change anything, so an item is not built around a handle that is
// not live.
bool ValidPopup(UINT flags, UINT_PTR idOrPopup) {
    return !(flags & MF_POPUP) || FindMenu(reinterpret_cast<HMENU>(idOrPopup));
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
// Sub-menus go with the menu, as FreeMenu works down through its items.
BOOL DestroyMenu(HMENU menu) { return FreeMenu(menu); }
BOOL IsMenu(HMENU menu) { return FindMenu(menu) != nullptr; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR item) {
    Menu* m = FindMenu(menu);
    if (!m || !ValidPopup(flags, idOrPopup)) {
        return FALSE;
    }
    m->items.push_back(ItemFrom(flags, idOrPopup, item));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR item) {
    Menu* m = FindMenu(menu);
    if (!m || !ValidPopup(flags, idOrPopup)) {
        return FALSE;
    }
    HMENU owner = menu;
    // An id may be found in a sub-menu. The new item then goes in front of it there, and owner
    // names that sub-menu.
    int at = FindItem(menu, position, flags, &owner);
    if (at < 0) {
        // A position past the end, or 0xFFFFFFFF, appends to the menu itself; an id that is not
        // found is an error.
        if ((flags & MF_BYPOSITION) || position == 0xFFFFFFFF) {
            at = static_cast<int>(m->items.size());  // past the end: append
            owner = menu;
        } else {
            return FALSE;
        }
    }
    Menu* target = FindMenu(owner);
    target->items.insert(target->items.begin() + at, ItemFrom(flags, idOrPopup, item));
    return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR item) {
    HMENU owner = nullptr;
    const int at = FindItem(menu, position, flags, &owner);
    if (at < 0 || !ValidPopup(flags, idOrPopup)) {
        return FALSE;
    }
    MenuItem& slot = FindMenu(owner)->items[static_cast<size_t>(at)];
    // The replaced sub-menu is destroyed with its item, unless the new item carries the same
    // handle, which then has to stay live.
    if (slot.subMenu && slot.subMenu != reinterpret_cast<HMENU>(idOrPopup)) {
        FreeMenu(slot.subMenu);
    }
    slot = ItemFrom(flags, idOrPopup, item);
    return TRUE;
}

// Shared by DeleteMenu and RemoveMenu, which differ only in the fate of a sub-menu: delete
// destroys it, remove leaves it live for the caller to use or destroy.
static BOOL Take(HMENU menu, UINT position, UINT flags, bool destroy) {
    HMENU owner = nullptr;
    const int at = FindItem(menu, position, flags, &owner);
    if (at < 0) {
        return FALSE;
    }
    Menu* m = FindMenu(owner);
    // Read before the erase, which destroys the item.
    const HMENU sub = m->items[static_cast<size_t>(at)].subMenu;
    m->items.erase(m->items.begin() + at);
    if (destroy && sub) {
        FreeMenu(sub);
    }
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, false); }

// The pointer leads into the menu's item vector, so it holds only until an item is added or
// removed there or the menu is freed.
static MenuItem* ItemOf(HMENU menu, UINT item, UINT flags) {
    HMENU owner = nullptr;
    const int at = FindItem(menu, item, flags, &owner);
    return at < 0 ? nullptr : &FindMenu(owner)->items[static_cast<size_t>(at)];
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    // The one argument carries both how to find the item (MF_BYPOSITION) and the new state
    // (MF_CHECKED).
    MenuItem* it = ItemOf(menu, item, check);
    if (!it) {
        return static_cast<DWORD>(-1);
    }
    const DWORD old = it->state & MFS_CHECKED;
    // Only the check bit changes; grey and default states stay. MF_CHECKED goes in directly, which
    // relies on it being the same bit as MFS_CHECKED.
    it->state = (it->state & ~static_cast<UINT>(MFS_CHECKED)) | (check & MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    bool found = false;
    for (UINT i = first; i <= last; ++i) {
        // Numbers in the range without an item are passed over. With 10 to 12 and check 11, items
        // 10 and 12 lose their mark and 11 gets it.
        if (MenuItem* it = ItemOf(menu, i, flags)) {
            it->state = (it->state & ~static_cast<UINT>(MFS_CHECKED)) | (i == check ? MFS_CHECKED : 0);
            // The radio type is only ever added: an item that loses its mark here keeps the type.
            it->type |= i == check ? MFT_RADIOCHECK : 0;
            found = found || i == check;
        }
    }
    return found;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    MenuItem* it = ItemOf(menu, item, enable);
    if (!it) {
        // Tells a missing item from the earlier state, which is MF_ENABLED or MF_GRAYED.
        return -1;
    }
    const UINT old = it->state & MFS_GRAYED;
    // Either flag greys the item; with neither of them it is enabled again.
    it->state = (it->state & ~static_cast<UINT>(MFS_GRAYED)) | (enable & (MF_GRAYED | MF_DISABLED) ? MFS_GRAYED : 0);
    return static_cast<BOOL>(old ? MF_GRAYED : MF_ENABLED);
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    // An item that opens a sub-menu has no command id to give, so it answers like a bad position.
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()) ||
        m->items[static_cast<size_t>(position)].subMenu) {
        return static_cast<UINT>(-1);
    }
    return m->items[static_cast<size_t>(position)].id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) {
        return nullptr;
    }
    return m->items[static_cast<size_t>(position)].subMenu;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = ItemOf(menu, item, flags);
    if (!it) {
        return static_cast<UINT>(-1);
    }
    UINT state = it->state | (it->type & (MFT_SEPARATOR | MFT_OWNERDRAW));
    if (it->subMenu) {
        // The number of items in the sub-menu goes above the low byte: three items add 0x300 to
        // the flags.
        state |= MF_POPUP | (static_cast<UINT>(GetMenuItemCount(it->subMenu)) << 8);
    }
    return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags) {
    MenuItem* it = ItemOf(menu, item, flags);
    if (!it) {
        return 0;
    }
    // Without a buffer the answer is the full length, not counting the terminator.
    if (!buffer || maxCount <= 0) {
        return static_cast<int>(it->text.size());
    }
    // One place is kept for the terminator: a text of 8 characters with maxCount 5 gives 4
    // characters and returns 4.
    const int n = std::min(static_cast<int>(it->text.size()), maxCount - 1);
    std::memcpy(buffer, it->text.data(), static_cast<size_t>(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
    MenuItem* it = ItemOf(menu, item, byPosition ? MF_BYPOSITION : 0);
    if (!it || !info) {
        return FALSE;
    }
    if (info->fMask & MIIM_TYPE) {
        info->fType = it->type;
        if (it->type & MFT_OWNERDRAW) {
            info->dwTypeData = nullptr;
        } else if (info->dwTypeData && info->cch > 0) {
            // cch comes in as the room in the buffer, terminator included, and goes out as the
            // number of characters copied.
            const UINT n = std::min<UINT>(static_cast<UINT>(it->text.size()), info->cch - 1);
            std::memcpy(info->dwTypeData, it->text.data(), n * sizeof(WCHAR));
            info->dwTypeData[n] = 0;
            info->cch = n;
        } else {
            // A caller can ask for the length first, then come again with a buffer of that length
            // plus one.
            info->cch = static_cast<UINT>(it->text.size());
        }
    }
    if (info->fMask & MIIM_STATE) {
        info->fState = it->state;
    }
    if (info->fMask & MIIM_ID) {
        info->wID = it->id;
    }
    if (info->fMask & MIIM_SUBMENU) {
        info->hSubMenu = it->subMenu;
    }
    if (info->fMask & MIIM_DATA) {
        info->dwItemData = it->data;
    }
    return TRUE;
}

// Changes only the fields named in the mask; the others keep their values, which for a new item
// are the defaults of MenuItem.
static void Apply(MenuItem* it, LPCMENUITEMINFOW info) {
    if (info->fMask & MIIM_TYPE) {
        it->type = info->fType;
        // Separators and owner-drawn items leave the stored text alone, since dwTypeData need not
        // be a string for them.
        if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
            it->text = info->dwTypeData ? info->dwTypeData : u"";
        }
    }
    if (info->fMask & MIIM_STATE) {
        it->state = info->fState;
    }
    if (info->fMask & MIIM_ID) {
        it->id = info->wID;
    }
    // Null takes the sub-menu off the item without destroying it; a handle that is not live is
    // ignored and the old one stays.
    if ((info->fMask & MIIM_SUBMENU) && (!info->hSubMenu || FindMenu(info->hSubMenu))) {
        it->subMenu = info->hSubMenu;
    }
    if (info->fMask & MIIM_DATA) {
        it->data = info->dwItemData;
    }
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
    MenuItem* it = ItemOf(menu, item, byPosition ? MF_BYPOSITION : 0);
    if (!it || !info) {
        return FALSE;
    }
    Apply(it, info);
    return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
    Menu* m = FindMenu(menu);
    if (!m || !info) {
        return FALSE;
    }
    HMENU owner = menu;
    int at = FindItem(menu, item, byPosition ? MF_BYPOSITION : 0, &owner);
    // Unlike InsertMenuW, an id that is not found is no error here: the item goes to the end of
    // the menu.
    if (at < 0) {
        at = static_cast<int>(m->items.size());
        owner = menu;
    }
    MenuItem fresh;
    Apply(&fresh, info);
    Menu* target = FindMenu(owner);
    target->items.insert(target->items.begin() + at, fresh);
    return TRUE;
}

// Reads a menu template: items of WORD flags, WORD id (not for popups) and
// a terminated text, each level ended by MF_END. `end` bounds the reads
// when the size is known.
namespace {

class MenuReader {
public:
    MenuReader(const BYTE* p, const BYTE* end) : m_p(p), m_end(end) {}
    bool Word(WORD* out) {
        // A null end means the size is not known and nothing is checked; reading then stops only
        // by the template's own end marks.
        if (m_end && m_end - m_p < 2) {
            return false;
        }
        // Copied byte by byte because the template need not be aligned for a WORD.
        std::memcpy(out, m_p, 2);
        m_p += 2;
        return true;
    }
    bool Level(HMENU menu, int depth);

private:
    const BYTE* m_p;
    const BYTE* m_end;
};

bool MenuReader::Level(HMENU menu, int depth) {
    // Bounds the recursion. The top level is 0, so sub-menus down to depth 8 are read and a deeper
    // one fails the whole template.
    if (depth > 8) {
        return false;
    }
    for (;;) {
        WORD flags = 0;
        WORD id = 0;
        // The id is read only for items that are not popups; reading one for a popup would swallow
        // the first character of its text.
        if (!Word(&flags) || (!(flags & MF_POPUP) && !Word(&id))) {
            return false;
        }
        std::u16string text;
        for (WORD c = 1; c;) {
            // The length is tested after each read, so 1024 characters and a terminator pass and a
            // longer text fails. This also stops a text without an end when the size is not known.
            if (!Word(&c) || text.size() > 1024) {
                return false;
            }
            if (c) {
                text += static_cast<char16_t>(c);
            }
        }
        // MF_END only marks the last item of a level and must not reach the item's own flags.
        const UINT itemFlags = flags & ~static_cast<UINT>(MF_END);
        if (flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!Level(sub, depth + 1)) {
                // The sub-menu is not attached to its parent yet, so destroying the parent would
                // not reach it.
                DestroyMenu(sub);
                return false;
            }
            AppendMenuW(menu, itemFlags, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else if ((itemFlags & MF_SEPARATOR) || (id == 0 && text.empty())) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, itemFlags, id, text.c_str());
        }
        if (flags & MF_END) {
            return true;
        }
    }
}

}  // namespace

namespace jux::menus {

HMENU LoadMenuFromData(const void* data, size_t size) {
    if (!data || (size && size < 4)) {
        return nullptr;
    }
    const BYTE* p = static_cast<const BYTE*>(data);
    // With a size of exactly 4 nothing is left to read, so the first Word() fails and the result
    // is nullptr.
    MenuReader reader(p + 4, size ? p + size : nullptr);  // after the version and header size
    HMENU menu = CreateMenu();
    if (!reader.Level(menu, 0)) {
        // Frees the part built so far, with the sub-menus already attached to it.
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

}  // namespace jux::menus

HMENU LoadMenuIndirectW(const void* menuTemplate) { return jux::menus::LoadMenuFromData(menuTemplate, 0); }
