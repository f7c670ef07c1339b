#pragma once

#include <QString>

#include <atomic>
#include <mutex>

// A shared library opened on first use rather than at program start: the
// libraries only a few features need (mail, .xls, .mdb) pull in dozens of
// others the start would otherwise pay for. Opened once, never closed.
class SharedLibrary
{
public:
    // soname: the file the dynamic loader looks for, e.g. "libcurl.so.4"
    explicit SharedLibrary(const char *soname) : m_soname(soname) {}
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    const char *soname() const { return m_soname; }

    // Opens the library on the first call; false with a German message
    // naming the library. Not thread-safe by itself: Api<> serialises it.
    bool open(QString *error);
    // The address of the symbol; nullptr with a German message.
    void *symbol(const char *name, QString *error) const;

    // Fills one function pointer of a table; after the first failure the
    // others are skipped and error() tells the first missing one.
    class Binder
    {
    public:
        explicit Binder(const SharedLibrary &library) : m_library(library) {}
        template <typename F>
        void bind(F &slot, const char *name)
        {
            if (!m_error.isEmpty())
                return;
            void *address = m_library.symbol(name, &m_error);
            slot = reinterpret_cast<F>(address);
        }
        bool ok() const { return m_error.isEmpty(); }
        const QString &error() const { return m_error; }

    private:
        const SharedLibrary &m_library;
        QString m_error;
    };

    // A table of the library's functions, filled once on first use by
    // fill(binder, table) (which may also run the library's one-time set-up).
    // A failed load is tried again on the next use.
    template <typename Table>
    class Api;

private:
    const char *m_soname;
    void *m_handle = nullptr;
};

template <typename Table>
class SharedLibrary::Api
{
public:
    using Fill = void (*)(Binder &, Table &);
    Api(const char *soname, Fill fill) : m_library(soname), m_fill(fill) {}

    // nullptr with the German message when the library or one of its
    // functions is missing.
    const Table *get(QString *error)
    {
        if (const Table *t = m_ready.load(std::memory_order_acquire))
            return t;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const Table *t = m_ready.load(std::memory_order_relaxed))
            return t;
        QString message;
        if (!m_library.open(&message)) {
            if (error)
                *error = message;
            return nullptr;
        }
        Binder binder(m_library);
        m_fill(binder, m_table);
        if (!binder.ok()) {
            if (error)
                *error = binder.error();
            return nullptr;
        }
        m_ready.store(&m_table, std::memory_order_release);
        return &m_table;
    }

private:
    SharedLibrary m_library;
    Fill m_fill;
    Table m_table{};
    std::mutex m_mutex;
    std::atomic<const Table *> m_ready{nullptr};
};

// Binds a table member to the library function of that name; the member must
// have the type of the function as its own header declares it.
#define GILDORA_BIND(binder, member, function) (binder).bind<decltype(&function)>(member, #function)
