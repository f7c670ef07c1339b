#pragma once

#include <thread>

// Reads the system's font configuration on another thread from the first
// moment of main(): the first text the main window measures would otherwise
// wait for it (a few milliseconds of every start). Only where the font
// library is loaded already (Qt's own dependency); ends with main().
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
