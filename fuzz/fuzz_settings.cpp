#include "core/RegistryDocument.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any input either fails cleanly or gives a document that our own writer
// turns into a file which reads back to the same document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<RegistryDocument> doc = RegistryDocument::parse(bytes, &error);
    if (!doc) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = doc->toBytes();
    const std::optional<RegistryDocument> again = RegistryDocument::parse(written);
    if (!again || again->toBytes() != written)
        std::abort();
    return 0;
}
