/*
 * Checks that SharedLibrary::Api fills its function table once and hands every caller the same
 * table, even when eight threads ask at the same time. Each Api takes a library name and a fill
 * function that binds fields through GILDORA_BIND or Binder::bind. get() returns the filled table,
 * or nullptr with a German message in the QString it is given. The second test runs failing cases:
 * a missing library, a missing function bound first, and a missing function bound last.
 */
#include "core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Strings
{
    decltype(&strlen) length;
};

// Counts the calls to fillStrings; the first test resets it so it can check that filling ran
// exactly once.
int stringsFilled = 0;

void fillStrings(SharedLibrary::Binder &b, Strings &s)
{
    ++stringsFilled;
    GILDORA_BIND(b, s.length, strlen);
}

// Two functions, of which the first may be missing: the message names it.
struct Missing
{
    void (*first)();
    decltype(&strlen) second;
};

} // namespace

TEST(SharedLibrary, LoadsOnceAndCallsThroughTheTable)
{
    stringsFilled = 0;
    SharedLibrary::Api<Strings> api("libc.so.6", fillStrings);
    // Each thread writes only its own slot, so the vector needs no lock.
    std::vector<const Strings *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i]() { seen[i] = api.get(nullptr); });
    for (std::thread &t : threads)
        t.join();
    QString error;
    const Strings *s = api.get(&error);
    ASSERT_NE(s, nullptr) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    for (const Strings *other : seen)
        EXPECT_EQ(other, s);
    // One fill, although eight threads and the main thread each called get().
    EXPECT_EQ(stringsFilled, 1);
    // "Gildora" has seven characters, so strlen called through the table returns 7.
    EXPECT_EQ(s->length("Gildora"), 7u);
}

TEST(SharedLibrary, MissingLibraryOrFunctionIsAGermanMessage)
{
    struct Case
    {
        const char *soname;
        void (*fill)(SharedLibrary::Binder &, Missing &);
        std::vector<const char *> named;
    };
    // Every fragment in named must appear in the message, so each case checks the quoting, the
    // library name and the missing function's name.
    const std::vector<Case> cases = {
        {"libgildora-gibt-es-nicht.so.1",
         [](SharedLibrary::Binder &b, Missing &m) { GILDORA_BIND(b, m.second, strlen); },
         {"„libgildora-gibt-es-nicht.so.1“", "konnte nicht geladen werden", "libgildora-gibt-es-nicht.so.1:"}},
        {"libc.so.6",
         [](SharedLibrary::Binder &b, Missing &m) {
             b.bind(m.first, "gildora_gibt_es_nicht");
             GILDORA_BIND(b, m.second, strlen);
         },
         {"„libc.so.6“", "fehlt die Funktion „gildora_gibt_es_nicht“", "undefined symbol"}},
        {"libc.so.6",
         [](SharedLibrary::Binder &b, Missing &m) {
             GILDORA_BIND(b, m.second, strlen);
             b.bind(m.first, "gildora_auch_nicht");
         },
         {"„libc.so.6“", "„gildora_auch_nicht“"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.soname);
        SharedLibrary::Api<Missing> api(c.soname, c.fill);
        // asked again, it fails the same way instead of handing out a half-filled table
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString error;
            EXPECT_EQ(api.get(&error), nullptr);
            for (const char *part : c.named)
                EXPECT_TRUE(error.contains(QString::fromUtf8(part))) << error.toStdString();
        }
        // A null error pointer still gets a null table.
        EXPECT_EQ(api.get(nullptr), nullptr);
    }
}
