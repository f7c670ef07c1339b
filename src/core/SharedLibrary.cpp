/*
 * Opens the library with dlopen and looks up symbols with dlsym, turning each failure into a
 * German message with the loader's own reason appended in parentheses.
 */
#include "core/SharedLibrary.h"

#include <dlfcn.h>

namespace {

// dlerror() is English and says which file or symbol; it is passed on as it is.
QString loaderReason()
{
    const char *reason = dlerror();
    return reason ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(reason)) : QString();
}

} // namespace

bool SharedLibrary::open(QString *error)
{
    if (m_handle)
        return true;
    // Clears any earlier loader error so the reason read after dlopen belongs to this call.
    dlerror();
    // RTLD_NOW resolves every symbol now, so a missing dependency fails here rather than at a
    // later call.
    m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle && error)
        *error = QStringLiteral("Die Programmbibliothek „%1“ konnte nicht geladen werden; ist sie installiert?%2")
                     .arg(QString::fromLatin1(m_soname), loaderReason());
    return m_handle != nullptr;
}

void *SharedLibrary::symbol(const char *name, QString *error) const
{
    void *address = nullptr;
    if (m_handle) {
        dlerror();
        address = dlsym(m_handle, name);
    }
    // With no handle, dlsym was never called, so no loader reason is appended.
    if (!address && error)
        *error = QStringLiteral("Der Programmbibliothek „%1“ fehlt die Funktion „%2“; passt ihre Version?%3")
                     .arg(QString::fromLatin1(m_soname), QString::fromLatin1(name),
                          m_handle ? loaderReason() : QString());
    return address;
}
