// Objects owned by a map under a lock and lent out for a call: a found
// object comes as a shared reference that keeps it alive however long the
// caller holds it (a modal dialog, a menu callback). Take removes an object
// and waits until every lent reference is back, so the object is destroyed
// by its owner, on the owner's thread, and never under a caller.
//
// Threads: any. Take must not be called by a thread that holds a reference
// to the same object.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

template <class Key, class T>
class CLendingMap {
public:
    CLendingMap() = default;
    CLendingMap(const CLendingMap&) = delete;
    CLendingMap& operator=(const CLendingMap&) = delete;

    // Replaces an object under the same key (which is then taken first).
    void Insert(const Key& key, std::unique_ptr<T> object)
    {
        if (!object)
            return;
        Take(key);
        Entry entry;
        entry.returned = std::make_shared<Returned>();
        T* raw = object.release();
        entry.owned.reset(raw);
        std::shared_ptr<Returned> returned = entry.returned;
        // The last reference back does not delete: it tells Take.
        entry.lent = std::shared_ptr<T>(raw, [returned](T*) {
            std::lock_guard<std::mutex> lock(returned->lock);
            returned->done = true;
            returned->changed.notify_all();
        });
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries[key] = std::move(entry);
    }

    // Removes the object and gives it back once no reference is lent; null
    // for an unknown key.
    std::unique_ptr<T> Take(const Key& key)
    {
        Entry entry;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_entries.find(key);
            if (it == m_entries.end())
                return nullptr;
            entry = std::move(it->second);
            m_entries.erase(it);
        }
        entry.lent.reset();
        std::unique_lock<std::mutex> lock(entry.returned->lock);
        entry.returned->changed.wait(lock, [&] { return entry.returned->done; });
        return std::move(entry.owned);
    }

    // The first object that match(const T&) accepts, lent; null when none.
    template <class Match>
    std::shared_ptr<T> FindIf(Match match)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& [key, entry] : m_entries) {
            if (match(*entry.lent))
                return entry.lent;
        }
        return nullptr;
    }

    // Takes and destroys every object.
    void Clear()
    {
        for (;;) {
            Key key;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_entries.empty())
                    return;
                key = m_entries.begin()->first;
            }
            Take(key);
        }
    }

    bool IsEmpty()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_entries.empty();
    }

private:
    struct Returned {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    struct Entry {
        std::unique_ptr<T> owned;
        std::shared_ptr<T> lent;
        std::shared_ptr<Returned> returned;
    };

    std::mutex m_lock;
    std::map<Key, Entry> m_entries;
};
