/*
 * Checks CJuxArray for growth in fixed steps, inserting and removing with out-of-range positions,
 * reads past the end, capacity changes and independent copies. Make fills an array through Append,
 * so its capacity follows the growth step, and Items copies the elements into a vector for
 * comparison.
 */
#include "CJuxArray.h"
#include "CJuxString.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

CJuxArray<int> Make(std::initializer_list<int> values, int growBy = 10)
{
    CJuxArray<int> a(growBy);
    for (int v : values)
        a.Append(v);
    return a;
}

std::vector<int> Items(const CJuxArray<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

}  // namespace

TEST(CJuxArray, GrowsByStep)
{
    CJuxArray<int> a;
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Append(1), 0);
    EXPECT_EQ(a.Capacity(), 10);
    for (int i = 1; i < 10; ++i)
        a.Append(i);
    // Append returns the new element's index; the eleventh element needs a second step of 10.
    EXPECT_EQ(a.Append(10), 10);
    EXPECT_EQ(a.Capacity(), 20);

    CJuxArray<int> one(0);  // the step is at least 1
    one.Append(1);
    one.Append(2);
    EXPECT_EQ(one.Capacity(), 2);
}

TEST(CJuxArray, InsertAndRemove)
{
    CJuxArray<int> a = Make({1, 2, 3});
    // A position past the end appends, so 99 becomes 3.
    EXPECT_EQ(a.Insert(99, 4), 3);
    EXPECT_EQ(a.Insert(0, 0), 0);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4}));

    // Index 5 is one past the last of five elements, so nothing is removed.
    a.Remove(5);
    EXPECT_EQ(a.Count(), 5);
    a.Remove(4);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3}));

    CJuxArray<int> b = Make({'a', 'b', 'c', 'd', 'e'});
    b.Remove(1, 2);
    EXPECT_EQ(Items(b), (std::vector<int>{'a', 'd', 'e'}));
    b.Remove(1, 50);  // clipped to the end
    EXPECT_EQ(Items(b), (std::vector<int>{'a'}));
    // A negative start removes nothing.
    b.Remove(-1, 1);
    EXPECT_EQ(b.Count(), 1);
}

TEST(CJuxArray, AtClipsToLastElement)
{
    CJuxArray<int> a = Make({5, 6, 7});
    EXPECT_EQ(a.At(3), 7);
    EXPECT_EQ(a[100], 7);
    EXPECT_EQ(a.Last(), 7);
    EXPECT_EQ(a[0], 5);
    const CJuxArray<int> empty;
    EXPECT_EQ(empty.At(0), 0);  // a default element, not a crash

    // Plain records in spare places are zeroed, not left indeterminate.
    CJuxArray<RECT> rects;
    rects.Reserve(3);
    // Reserve adds room but no elements, so this reads a spare place.
    EXPECT_EQ(rects.At(0).right, 0);
    rects.Append(RECT{1, 2, 3, 4});
    EXPECT_EQ(rects.Last().bottom, 4);
}

TEST(CJuxArray, RemoveAllCompressReserve)
{
    CJuxArray<int> a = Make({1, 2, 3});
    a.RemoveAll();
    EXPECT_EQ(a.Count(), 0);
    a.Append(4);
    EXPECT_EQ(a.Capacity(), 10);

    CJuxArray<int> b = Make({1, 2, 3});
    b.Compress();
    EXPECT_EQ(b.Capacity(), 3);
    b.Append(4);
    // The step is added to the current capacity, 3 + 10, not rounded to a multiple of 10.
    EXPECT_EQ(b.Capacity(), 13);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 3, 4}));

    b.Reserve(5);
    // Reserve never shrinks, and the larger request below is met exactly.
    EXPECT_EQ(b.Capacity(), 13);
    b.Reserve(40);
    EXPECT_EQ(b.Capacity(), 40);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 3, 4}));
}

TEST(CJuxArray, CopiesKeepCapacityAndStep)
{
    CJuxArray<CJuxString> a(4);
    a.Append(u"x");
    a.Append(u"y");
    CJuxArray<CJuxString> copy(a);
    EXPECT_EQ(copy.Capacity(), 4);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_TRUE(copy[1] == u"y");
    copy[0] = u"changed";
    // Changing the copy must not reach the source.
    EXPECT_TRUE(a[0] == u"x");

    CJuxArray<CJuxString> assigned(7);
    assigned = a;
    // Assignment takes over the source's step, so 7 becomes 4.
    EXPECT_EQ(assigned.GrowBy(), 4);
    EXPECT_EQ(assigned.Capacity(), 4);
    assigned = std::as_const(assigned);  // self-assignment
    // Assigning to itself must not lose the elements.
    EXPECT_EQ(assigned.Count(), 2);

    CJuxArray<int> empty;
    CJuxArray<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Capacity(), 0);
}

TEST(CJuxArray, AppendsAndInsertsOwnElements)
{
    CJuxArray<CJuxString> a(2);
    a.Append(u"first");
    a.Append(u"second");
    a.Append(a[0]);  // grows while the element lives in the old block
    // The source element sits in the block being shifted, so its value must survive the move. The
    // result is first, first, second, first.
    a.Insert(0, a[2]);
    ASSERT_EQ(a.Count(), 4);
    EXPECT_TRUE(a[0] == u"first");
    EXPECT_TRUE(a[3] == u"first");
}
