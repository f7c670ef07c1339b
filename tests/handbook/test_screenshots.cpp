#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

// The pictures gildora_screenshots takes for the handbook at build time: each
// window the handbook shows is there, is referenced by the handbook, and shows
// a window rather than an empty or single-coloured area.
namespace {

const char *const kWindows[] = {"hauptfenster",     "hauptfenster_buchungen",
                                "mitglied",         "auswerten",
                                "beitragssaeumige", "beitragsklassen",
                                "beitrag_buchen",   "buchungskonten",
                                "buchung",          "sepa",
                                "mitgliedsliste",   "druckvorschau",
                                "etiketten",        "brief",
                                "spendenquittung",  "export",
                                "import",           "import_zuordnung",
                                "newsletter",       "sicherung"};

QSet<QString> referencedPictures()
{
    QFile file(QStringLiteral(GILDORA_SOURCE_DIR "/handbook/Handbuch.html"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QSet<QString> names;
    static const QRegularExpression src(QStringLiteral("<img\\s+src=\"bilder/([^\"]+)\\.png\""));
    for (auto it = src.globalMatch(html); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// The share of the picture's most frequent colour, below the title bar.
double largestColourShare(const QImage &picture, int titleBar)
{
    QHash<QRgb, int> counts;
    int pixels = 0;
    for (int y = titleBar; y < picture.height(); y += 2) {
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); x += 2) {
            ++counts[line[x]];
            ++pixels;
        }
    }
    int most = 0;
    for (int n : std::as_const(counts))
        most = std::max(most, n);
    return pixels ? double(most) / pixels : 1.0;
}

} // namespace

TEST(Screenshots, EveryWindowOfTheHandbookIsPicturedAndShowsSomething)
{
    const QSet<QString> referenced = referencedPictures();
    for (const char *window : kWindows) {
        const QString name = QString::fromLatin1(window);
        SCOPED_TRACE(window);
        EXPECT_TRUE(referenced.contains(name)) << "Handbuch.html zeigt das Bild nicht";
        const QString path = QStringLiteral(GILDORA_HANDBOOK_PICTURES "/") + name + QStringLiteral(".png");
        ASSERT_GT(QFileInfo(path).size(), 0) << path.toStdString();
        const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        // taken at twice the screen's resolution, so the PDF stays sharp
        EXPECT_NEAR(picture.dotsPerMeterX() * 0.0254, 192, 1);
        EXPECT_GE(picture.width(), 2 * 250);
        EXPECT_GE(picture.height(), 2 * 150);
        // a window with controls and text, not a blank area
        EXPECT_LT(largestColourShare(picture, 2 * 24), 0.95);
    }
    // and nothing the handbook shows is missing from the pictures taken
    for (const QString &name : referenced)
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(GILDORA_HANDBOOK_PICTURES "/") + name + QStringLiteral(".png")))
            << name.toStdString();
}
