// Growable array of default-constructible, assignable elements.
//
// The block holds `capacity` value-initialised elements of which the first `count`
// are in use; a full array grows by the growth step. Arrays cross modules by
// pointer, so layout and growth rule are the same everywhere. Allocation
// failures leave the array unchanged (Append/Insert return -1).
#pragma once

#include <new>

template <class T>
class CJuxArray {
public:
    explicit CJuxArray(int growBy = 10) : m_growBy(growBy < 1 ? 1 : growBy) {}
    CJuxArray(const CJuxArray& other) : m_growBy(other.m_growBy) { CopyFrom(other); }
    virtual ~CJuxArray() { delete[] m_items; }

    CJuxArray& operator=(const CJuxArray& other)
    {
        if (this == &other)
            return *this;
        m_growBy = other.m_growBy;
        delete[] m_items;
        m_items = nullptr;
        m_count = m_capacity = 0;
        CopyFrom(other);
        return *this;
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    int GrowBy() const { return m_growBy; }

    // An index at or past the count gives the last element.
    T& At(int index) { return m_items ? m_items[Clip(index)] : Empty(); }
    const T& At(int index) const { return m_items ? m_items[Clip(index)] : Empty(); }
    T& operator[](int index) { return At(index); }
    const T& operator[](int index) const { return At(index); }
    T& Last() { return At(m_count - 1); }
    const T& Last() const { return At(m_count - 1); }

    int Append(const T& item)
    {
        if (m_count == m_capacity) {
            if (!Grow(m_capacity + m_growBy, &item))
                return -1;
            return m_count++;
        }
        m_items[m_count] = item;
        return m_count++;
    }

    int Insert(int index, const T& item)
    {
        if (index < 0)
            index = 0;
        if (index > m_count)
            index = m_count;
        T copy;
        copy = item;  // the item may live in this array
        if (m_count == m_capacity && !Grow(m_capacity + m_growBy, nullptr))
            return -1;
        for (int i = m_count; i > index; --i)
            m_items[i] = m_items[i - 1];
        m_items[index] = copy;
        ++m_count;
        return index;
    }

    void Remove(int index) { Remove(index, 1); }

    // Removes n elements from index; a run past the end is clipped.
    void Remove(int index, int n)
    {
        if (index < 0 || index >= m_count || n <= 0)
            return;
        if (n > m_count - index)
            n = m_count - index;
        for (int i = index + n; i < m_count; ++i)
            m_items[i - n] = m_items[i];
        m_count -= n;
    }

    void RemoveAll() { m_count = 0; }

    void Compress()
    {
        if (m_capacity > m_count)
            Grow(m_count, nullptr);
    }

    void Reserve(int n)
    {
        if (m_capacity < n)
            Grow(n, nullptr);
    }

    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

private:
    int Clip(int index) const
    {
        if (index >= m_count)
            index = m_count - 1;
        return index < 0 ? 0 : index;
    }

    // Element handed out by At on an array without a block.
    static T& Empty()
    {
        static T empty;
        return empty;
    }

    // Replaces the block by one of `capacity` elements; when `append` is given
    // it is assigned at the old count before the old block is freed.
    bool Grow(int capacity, const T* append)
    {
        T* items = nullptr;
        if (capacity > 0) {
            items = new (std::nothrow) T[capacity]();
            if (!items)
                return false;
        }
        for (int i = 0; i < m_count && i < capacity; ++i)
            items[i] = m_items[i];
        if (append)
            items[m_count] = *append;
        delete[] m_items;
        m_items = items;
        m_capacity = capacity;
        return true;
    }

    void CopyFrom(const CJuxArray& other)
    {
        if (other.m_capacity == 0)
            return;
        T* items = new (std::nothrow) T[other.m_capacity]();
        if (!items)
            return;
        for (int i = 0; i < other.m_count; ++i)
            items[i] = other.m_items[i];
        m_items = items;
        m_count = other.m_count;
        m_capacity = other.m_capacity;
    }

    T* m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    int m_growBy = 10;
};
