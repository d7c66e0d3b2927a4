// The contact list with 5,000 contacts in 100 groups:
// - a full repaint: the window's paint (layout of the shown tree and the rows
//   inside the client area) into an off-screen bitmap of the screen's size.
//   Target: under 4 ms.
// - one contact inserted in its sorted place in a group (a status change).
//   Target: under 50 us an insert.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CCLAccountItem.h"
#include "CCLContactItem.h"
#include "CCLGroupItem.h"
#include "CCLRootItem.h"
#include "ColorScheme.h"
#include "IClItemHost.h"

namespace {

// Answers the items' questions the way the control does, without services.
class Host : public IClItemHost {
public:
    void StoreStatusGroupOpen(int, bool) override {}
    void StoreGroupOpen(int, bool) override {}
    void StoreAccountOpen(int, bool) override {}
    int GetPendingImage(int) override { return -1; }
    bool HasUnreadInGroup(int) override { return false; }
    bool HasUnreadForAccount(int) override { return false; }
    bool BlinkVisible() override { return true; }
    bool StatusOnly() override { return false; }
    void RequestContactStatus(int, int) override {}
    COLORREF GetColor(int entry) override { return DefaultColorScheme.Get(entry); }
    // Stands in for real image drawing with a solid fill, so painting still pays for a GDI call
    // per image. Parity picks the brush: index 3 gives 3 % 2 = 1 and the red m_a, index 4 gives 0
    // and the green m_b.
    void DrawImage(int index, HDC dc, int left, int top, int right, int bottom) override
    {
        RECT box = {left, top, right, bottom};
        FillRect(dc, &box, index % 2 ? m_a : m_b);
    }
    void FillMenu(const CCLItem&, CMenuInfo&) override {}
    void ShowMenu(const CCLItem&, HWND, int, int) override {}
    void OpenChat(int) override {}

    // The brushes belong to this object, so a copied Host would delete them twice. Both benchmarks
    // declare the Host before the Tree, which makes it outlive the items that call it.
    ~Host()
    {
        DeleteObject(m_a);
        DeleteObject(m_b);
    }

private:
    HBRUSH m_a = CreateSolidBrush(RGB(200, 40, 40));
    HBRUSH m_b = CreateSolidBrush(RGB(40, 160, 40));
};

// std::to_string yields plain ASCII digits and sign, so widening char by char gives valid UTF-16.
// Numbered(u"Group ", 7) is "Group 7", without zero padding.
std::u16string Numbered(const char16_t* prefix, int number)
{
    std::u16string text = prefix;
    for (char c : std::to_string(number))
        text += static_cast<char16_t>(c);
    return text;
}

// For the 50 contacts of a group, the indexes 0, 3, ... 48 get status 2, which is 17 of them, and
// the other 33 get 0. The single status image cycles through 0 to 4 on its own period, so status
// and image vary independently.
ContactStatus StatusOf(int index)
{
    ContactStatus status;
    status.status = index % 3 == 0 ? 2 : 0;
    CJuxArray<int> place;
    place.Append(index % 5);
    status.statusImages.Append(place);
    return status;
}

// One account of 100 groups of 50 contacts, a third of them online.
struct Tree {
    // Builds from the top down, attaching each parent before its children. Ids run from 1000 to
    // 5999, clear of the 100000 and up that InsertContact gives its newcomers.
    explicit Tree(IClItemHost* host) : root(std::make_unique<CCLRootItem>(host))
    {
        account = new CCLAccountItem(1, CJuxString(u"account"), accountStyle);
        root->InsertChild(account);
        int id = 1000;
        for (int g = 0; g < 100; ++g) {
            auto* group = new CCLGroupItem(g + 1, CJuxString(Numbered(u"Group ", g).c_str()), &groupStyle);
            account->InsertChild(group);
            groups.push_back(group);
            for (int c = 0; c < 50; ++c) {
                auto* contact = new CCLContactItem(id, 1, CJuxString(Numbered(u"Contact ", id).c_str()),
                                                   &account->style);
                ++id;
                // Status and images are set before InsertChild, so the contact already has its
                // final state when its sorted place is chosen.
                contact->statusPending = 0;
                contact->status = StatusOf(c);
                group->InsertChild(contact);
            }
        }
    }

    // The groups are given the address of this style, so it is declared before root and is
    // destroyed after it.
    ItemStyle groupStyle{20, 19, 2};
    AccountStyle accountStyle{31, 30, CJuxArray<int>(10), 2};
    std::unique_ptr<CCLRootItem> root;
    CCLAccountItem* account = nullptr;
    std::vector<CCLGroupItem*> groups;
};

void FullRepaint(benchmark::State& state)
{
    // 192 is twice the standard 96 DPI, a 200% display. It is set before the tree is built so that
    // nothing is measured at another scale.
    g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = 192;
    Host host;
    Tree tree(&host);
    auto& root = tree.root;
    const int width = 480, height = 640;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the new memory DC: that one still holds its
    // default monochrome bitmap and would yield a monochrome surface.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH background = CreateSolidBrush(RGB(255, 255, 255));
    const RECT client = {0, 0, width, height};
    int scroll = 0;
    double totalMs = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FillRect(memory, &client, background);
        // The height is asked for inside the timed span because layout counts as part of a
        // repaint.
        int treeHeight = root->GetHeight();
        // The whole tree is placed relative to the client area and moved up by the scroll offset.
        // With scroll 997 the top is -997, and client rows 0 to 639 show tree rows 997 to 1636.
        RECT item = {0, -scroll, width, -scroll + treeHeight};
        root->Paint(memory, item, client, true);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        // The remainder keeps the offset below treeHeight - height, so the window stays filled to
        // its bottom edge. With a tree 10,640 high the divisor is 10,000, and 9970 is followed by
        // 967. This relies on the tree being taller than the window.
        scroll = (scroll + 997) % (treeHeight - height);  // a different part of the list each time
        benchmark::DoNotOptimize(treeHeight);
    }
    double ms = runs ? totalMs / static_cast<double>(runs) : 0;
    state.counters["repaint_ms"] = ms;
    state.counters["target_ms"] = 4;
    state.counters["met"] = ms < 4 ? 1 : 0;
    // The bitmap has to leave the DC before it can be deleted, so the old one is selected back
    // first. The screen DC came from GetDC and is therefore released, not deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteObject(background);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

void InsertContact(benchmark::State& state)
{
    Host host;
    Tree tree(&host);
    // Contacts of varied names and states, each landing somewhere else in its group.
    std::vector<std::unique_ptr<CCLContactItem>> newcomers;
    // The names run from "Contact 0" to "Contact 5088" in steps of 53, which spreads them among
    // the tree's own names.
    for (int i = 0; i < 97; ++i) {
        auto contact = std::make_unique<CCLContactItem>(100000 + i, 1, CJuxString(Numbered(u"Contact ", i * 53).c_str()),
                                                        &tree.account->style);
        contact->statusPending = 0;
        contact->status = StatusOf(i);
        newcomers.push_back(std::move(contact));
    }
    double totalUs = 0;
    int64_t runs = 0;
    size_t next = 0;
    for (auto _ : state) {
        // 97 newcomers and 100 groups share no factor, so a pairing of contact and group comes
        // back only after 9,700 inserts.
        CCLContactItem* contact = newcomers[next % newcomers.size()].get();
        CCLGroupItem* group = tree.groups[next % tree.groups.size()];
        ++next;
        auto start = std::chrono::steady_clock::now();
        group->InsertChild(contact);
        totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        // Taken out after the clock has stopped. The newcomer stays owned by its unique_ptr, so it
        // must be out of the group before it comes round again and before the vector frees it.
        group->RemoveChild(contact);  // the tree keeps its size
    }
    double us = runs ? totalUs / static_cast<double>(runs) : 0;
    state.counters["insert_us"] = us;
    state.counters["target_us"] = 50;
    state.counters["met"] = us < 50 ? 1 : 0;
}
BENCHMARK(InsertContact)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
