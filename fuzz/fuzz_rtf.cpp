#include "printing/Rtf.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The input is a letter file. Beyond not crashing: RTF opens (anything else is
// refused with a message), and what we write of it reads back to the same file.

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_rtf: %s\n", what);
    std::abort();
}

// Fonts and documents want a GUI application; the offscreen one needs no display.
void application()
{
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = []() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    QString error;
    const bool isRtf = bytes.startsWith("{\\rtf");
    if (Rtf::read(bytes, &doc, &error) != isRtf)
        fail("RTF refused or something else read");
    if (!isRtf) {
        if (error.isEmpty())
            fail("refused without a message");
        return 0;
    }
    const QByteArray written = Rtf::write(doc);
    for (const char c : written) {
        if (static_cast<unsigned char>(c) >= 0x80)
            fail("written file is not 7-bit");
    }
    QTextDocument again;
    if (!Rtf::read(written, &again))
        fail("own file refused");
    if (again.toRawText() != doc.toRawText())
        fail("text changed on the way through our own file");
    if (Rtf::write(again) != written)
        fail("own file does not read back to itself");
    return 0;
}
