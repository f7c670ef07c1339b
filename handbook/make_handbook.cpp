// Renders the handbook's HTML source to the PDF the help entries open.
// Usage: gildora_handbook QUELLE.html ZIEL.pdf VERSION [BILDORDNER]
// Pictures (<img src="bilder/...">) are looked up in BILDORDNER.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QUrl>
#include <QtMath>

#include <cstdio>

namespace {

// The width of the text on the page, in the document's pixels (1/96 inch):
// A4 less the writer's margins and the 2 cm printDocument() keeps.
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

bool holdsPicture(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            return true;
    }
    return false;
}

// A picture and its caption (one block) on one page: a figure the page end
// would cut starts the next page.
void keepFiguresWhole(QTextDocument &document)
{
    const qreal pageHeight = document.pageSize().height();
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!holdsPicture(block))
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        if (int(rect.top() / pageHeight) == int((rect.bottom() - 1) / pageHeight) || rect.height() >= pageHeight)
            continue;
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).mergeBlockFormat(format);
    }
}

// What QTextDocument::print() does (2 cm margins, page numbers at the
// bottom right), with two differences: figures are kept whole, and the
// pictures go into the PDF lossless (print() lets them become JPEG, which
// smears the text in the screenshots).
void printDocument(QTextDocument &document, QPdfWriter &writer)
{
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    layout->setPaintDevice(&writer);
    // margins in the document's pixels (1/96 inch), scaled to the device by the layout
    const qreal toDevice = writer.logicalDpiY() / 96.0;
    const int margin = int(2 / 2.54 * 96);
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(margin);
    document.rootFrame()->setFrameFormat(frame);
    const QRectF body(0, 0, writer.width(), writer.height());
    document.setPageSize(body.size());
    keepFiguresWhole(document);
    // the page breaks just set are laid out afresh, all of them
    document.markContentsDirty(0, document.characterCount() - 1);

    const QFont numberFont = document.defaultFont();
    const QPointF numberPos(body.width() - margin * toDevice,
                            body.height() - margin * toDevice + QFontMetrics(numberFont, &writer).ascent() +
                                5 * writer.logicalDpiY() / 72.0);
    // the whole document laid out (the layout works lazily), then counted in pages
    const int pages = qCeil(layout->documentSize().height() / body.height());
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.setClipping(false);
        painter.setFont(numberFont);
        const QString number = QString::number(page);
        painter.drawText(qRound(numberPos.x() - painter.fontMetrics().horizontalAdvance(number)),
                         qRound(numberPos.y() + view.top()), number);
        painter.restore();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // fonts need the GUI library, never a display
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
        // the pages keep 2 cm of their own inside these margins (printDocument)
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
        printDocument(document, writer);
    }
    QFile::remove(args.at(2));
    if (!QFile::rename(partial, args.at(2))) {
        std::fprintf(stderr, "gildora_handbook: %s kann nicht geschrieben werden\n", qUtf8Printable(args.at(2)));
        QFile::remove(partial);
        return 1;
    }
    return 0;
}
