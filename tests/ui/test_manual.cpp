#include "ui/Manual.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace {

const QString manualName = QStringLiteral("Gildora Pro - Handbuch.pdf");

bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") > 0;
}

} // namespace

// The help entries find the handbook beside the program (the build folder) and,
// installed, in share/gildora next to the bin folder; the build folder wins.
TEST(Manual, IsFoundBesideTheProgramOrInShareGildora)
{
    struct Case
    {
        const char *name;
        bool beside;
        bool installed;
        const char *expected; // relative to the root; empty: not found
    };
    const Case cases[] = {
        {"beside the program", true, false, "usr/bin/"},
        {"installed", false, true, "usr/share/gildora/"},
        {"both", true, true, "usr/bin/"},
        {"none", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString bin = root.filePath(QStringLiteral("usr/bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        if (c.beside) {
            ASSERT_TRUE(touch(bin + u'/' + manualName));
        }
        if (c.installed) {
            ASSERT_TRUE(touch(root.filePath(QStringLiteral("usr/share/gildora/")) + manualName));
        }
        // the program's folder as applicationDirPath gives it, and with a trailing slash
        for (const QString &programDir : {bin, bin + u'/'}) {
            const QString found = findManual(programDir);
            if (QString::fromUtf8(c.expected).isEmpty())
                EXPECT_TRUE(found.isEmpty()) << found.toStdString();
            else
                EXPECT_EQ(QDir::cleanPath(found),
                          QDir::cleanPath(root.filePath(QString::fromUtf8(c.expected) + manualName)));
        }
    }
}

// A folder in the handbook's place is no handbook.
TEST(Manual, AFolderOfThatNameIsNotTheManual)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    ASSERT_TRUE(QDir().mkpath(bin + u'/' + manualName));
    EXPECT_TRUE(findManual(bin).isEmpty());
}
