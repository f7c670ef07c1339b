// Renders the handbook's HTML source to the PDF the help entries open.
// Usage: gildora_handbook QUELLE.html ZIEL.pdf VERSION
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    // fonts need the GUI library, never a display
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("Aufruf: gildora_handbook QUELLE.html ZIEL.pdf VERSION\n", stderr);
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
