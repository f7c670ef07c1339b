#pragma once

#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <vector>

// The list of member numbers present in the member table.
class TIntList
{
public:
    void Add(qint32 v) { m_items.push_back(v); }
    // Position of the first equal entry, or -1.
    int Find(qint32 v) const
    {
        const auto it = std::find(m_items.begin(), m_items.end(), v);
        return it == m_items.end() ? -1 : int(it - m_items.begin());
    }
    // Removes an equal entry, if any. A number is in the list once; it is
    // looked for from the end, where deleting from the end of a list ordered
    // by number finds it at once (and erases it without moving the rest).
    void Discard(qint32 v)
    {
        const auto it = std::find(m_items.rbegin(), m_items.rend(), v);
        if (it != m_items.rend())
            m_items.erase(std::next(it).base());
    }
    void Sort() { std::sort(m_items.begin(), m_items.end()); }
    int Count() const { return int(m_items.size()); }
    qint32 at(int i) const { return m_items[size_t(i)]; }
    void Clear() { m_items.clear(); }

private:
    std::vector<qint32> m_items;
};
