#include "ui/FontWarmUp.h"

#include <system_error>

#include <dlfcn.h>

FontWarmUp::FontWarmUp()
{
    // the configuration is read once per process, by whoever asks first:
    // Qt then finds it ready
    void *library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(library, "FcInit"));
    if (!init) {
        dlclose(library);
        return;
    }
    try {
        m_thread = std::thread([library, init] {
            init();
            dlclose(library);
        });
    } catch (const std::system_error &) {
        dlclose(library); // no thread to be had: Qt reads it when it needs it
    }
}

FontWarmUp::~FontWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}
