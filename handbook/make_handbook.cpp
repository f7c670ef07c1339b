// Renders the handbook's HTML source to the PDF the help entries open.
// Usage: gildora_handbook QUELLE.html ZIEL.pdf VERSION [BILDORDNER]
// Pictures (<img src="bilder/...">) are looked up in BILDORDNER.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace {

// The width of the text on the page, in the document's pixels (1/96 inch):
// A4 less the writer's and QTextDocument::print()'s margins.
constexpr int kTextWidth = 600;

// Gives every picture its width on the page: its size at the resolution it
// was taken with (screenshots are taken at twice the screen's), at most the
// text's width. A picture that is missing would leave a hole in the
// handbook: that stops the build instead.
bool placePictures(QString &html, const QDir &pictures, QString *error)
{
    static const QRegularExpression tag(QStringLiteral("<img\\s+src=\"([^\"]+)\"\\s*>"));
    QString out;
    qsizetype done = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString file = pictures.filePath(m.captured(1));
        const QImage picture(file);
        if (picture.isNull()) {
            *error = QStringLiteral("Bild %1 fehlt oder ist kein Bild").arg(file);
            return false;
        }
        const double dpi = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
        const int width = qMin(kTextWidth, qRound(picture.width() * 96.0 / dpi));
        out += QStringView(html).mid(done, m.capturedStart() - done);
        out += QStringLiteral("<img src=\"%1\" width=\"%2\">").arg(m.captured(1)).arg(width);
        done = m.capturedEnd();
    }
    out += QStringView(html).mid(done);
    html = out;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // fonts need the GUI library, never a display
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The PDF writer stores pictures as JPEG whenever the JPEG plugin is
    // there, which smears the text in the screenshots; without the image
    // plugins (PNG is built in) they stay lossless, and smaller too.
    QCoreApplication::setLibraryPaths({});
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fputs("Aufruf: gildora_handbook QUELLE.html ZIEL.pdf VERSION [BILDORDNER]\n", stderr);
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gildora_handbook: %s: %s\n", qUtf8Printable(args.at(1)),
                     qUtf8Printable(source.errorString()));
        return 1;
    }
    QString html = QString::fromUtf8(source.readAll());
    html.replace(QStringLiteral("@VERSION@"), args.at(3));
    const QDir pictures(args.size() == 5 ? args.at(4) : QDir::currentPath());
    QString error;
    if (!placePictures(html, pictures, &error)) {
        std::fprintf(stderr, "gildora_handbook: %s\n", qUtf8Printable(error));
        return 1;
    }

    // written beside the target and renamed: a failed run leaves no half PDF
    const QString partial = args.at(2) + QStringLiteral(".part");
    {
        QPdfWriter writer(partial);
        writer.setTitle(QStringLiteral("Gildora Pro - Handbuch"));
        writer.setCreator(QStringLiteral("Gildora %1").arg(args.at(3)));
        // QTextDocument::print() keeps 2 cm of its own inside these margins
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);

        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
        document.setDefaultStyleSheet(
            QStringLiteral("h1 { font-size: 16pt; color: #1b4257; page-break-before: always; }"
                           "h2 { font-size: 12pt; color: #1b4257; }"
                           "p, li { line-height: 130%; }"
                           "code { font-family: 'Liberation Mono'; }"
                           "pre { font-family: 'Liberation Mono'; font-size: 9pt; background-color: #eef3f6; }"
                           "table { border-collapse: collapse; }"
                           "td, th { padding: 3px; border: 1px solid #9bb; }"));
        document.setBaseUrl(QUrl::fromLocalFile(pictures.absolutePath() + QLatin1Char('/')));
        document.setHtml(html);
        document.print(&writer);
    }
    QFile::remove(args.at(2));
    if (!QFile::rename(partial, args.at(2))) {
        std::fprintf(stderr, "gildora_handbook: %s kann nicht geschrieben werden\n", qUtf8Printable(args.at(2)));
        QFile::remove(partial);
        return 1;
    }
    return 0;
}
