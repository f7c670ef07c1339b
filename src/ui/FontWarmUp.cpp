#include "ui/FontWarmUp.h"

#include "core/SharedLibrary.h"

#include <system_error>

FontWarmUp::FontWarmUp()
{
    // Qt's own dependency, so opening it costs nothing; the configuration is
    // read once per process, by whoever asks first: Qt then finds it ready
    static SharedLibrary fontconfig("libfontconfig.so.1");
    if (!fontconfig.open(nullptr))
        return;
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(fontconfig.symbol("FcInit", nullptr));
    if (!init)
        return;
    try {
        m_thread = std::thread(init);
    } catch (const std::system_error &) {
        // no thread to be had: Qt reads it when it needs it
    }
}

FontWarmUp::~FontWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}
