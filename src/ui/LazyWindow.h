#pragma once

#include <functional>
#include <utility>

// A window made when it is first used. Most windows of a run are never
// opened, and making all of them took a third of the program's start; the
// maker also sets the window's hooks, so nothing touches it before then.
template<class T> class LazyWindow
{
public:
    LazyWindow() = default;
    LazyWindow(const LazyWindow &) = delete;
    LazyWindow &operator=(const LazyWindow &) = delete;

    void setMaker(std::function<T *()> make) { m_make = std::move(make); }
    T *get() const
    {
        if (!m_window && m_make)
            m_window = m_make();
        return m_window;
    }
    T *operator->() const { return get(); }
    operator T *() const { return get(); }
    bool made() const { return m_window != nullptr; }

private:
    std::function<T *()> m_make;
    mutable T *m_window = nullptr;
};
