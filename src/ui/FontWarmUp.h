#pragma once

#include <thread>

// Reads the system's font configuration on another thread from the first
// moment of main(): the first text the main window measures would otherwise
// wait for it (a few milliseconds of every start). Nothing happens where the
// font library cannot be had; the thread ends with main().
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::thread m_thread;
};
