/*
 * Reads .xls workbooks through libfreexl, which is loaded at run time on first use. A Workbook
 * object checks the file signature, opens the file, refuses password-protected books and closes
 * the handle in its destructor. sheetNames() and read() each open the file anew. read() finds the
 * sheet's index by name, reads every cell within its dimensions as text through cellText(), and
 * drops trailing rows that hold no value.
 */
#include "exchange/WorkbookSource.h"

#include "core/SharedLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <algorithm>
#include <vector>

namespace {

constexpr char kOle2Magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// libfreexl's functions, loaded with the first workbook read.
struct FreeXl
{
    decltype(&freexl_open) open;
    decltype(&freexl_close) close;
    decltype(&freexl_get_info) info;
    decltype(&freexl_get_worksheet_name) worksheetName;
    decltype(&freexl_select_active_worksheet) selectWorksheet;
    decltype(&freexl_worksheet_dimensions) dimensions;
    decltype(&freexl_get_cell_value) cellValue;
};

const FreeXl *freeXl(QString *error)
{
    // The static local binds once, on the first call; later calls reuse that binding.
    static SharedLibrary::Api<FreeXl> api(GILDORA_SONAME_FREEXL, [](SharedLibrary::Binder &b, FreeXl &x) {
        GILDORA_BIND(b, x.open, freexl_open);
        GILDORA_BIND(b, x.close, freexl_close);
        GILDORA_BIND(b, x.info, freexl_get_info);
        GILDORA_BIND(b, x.worksheetName, freexl_get_worksheet_name);
        GILDORA_BIND(b, x.selectWorksheet, freexl_select_active_worksheet);
        GILDORA_BIND(b, x.dimensions, freexl_worksheet_dimensions);
        GILDORA_BIND(b, x.cellValue, freexl_get_cell_value);
    });
    return api.get(error);
}

// Open workbook; closed when it goes.
class Workbook
{
public:
    ~Workbook()
    {
        if (m_handle)
            m_api->close(m_handle);
    }
    bool open(const QString &path, QString *error)
    {
        // freexl takes any file; only a compound document can be a workbook
        QFile file(path);
        // The first eight bytes must equal kOle2Magic. The check runs before the library is
        // loaded, so a wrong file is refused even where libfreexl is missing.
        if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray(kOle2Magic, 8)) {
            *error = QStringLiteral("Die Datei „%1“ ist keine Excel-Arbeitsmappe.").arg(path);
            return false;
        }
        file.close();
        QString missing;
        m_api = freeXl(&missing);
        if (!m_api) {
            *error = QStringLiteral("Die Excel-Arbeitsmappe „%1“ kann nicht gelesen werden. ").arg(path) + missing;
            return false;
        }
        // The path is passed as a C string in the file system's encoding.
        const QByteArray native = QFile::encodeName(path);
        const int rc = m_api->open(native.constData(), &m_handle);
        if (rc != FREEXL_OK) {
            *error =
                QStringLiteral("Die Excel-Arbeitsmappe „%1“ kann nicht gelesen werden (Fehler %2).").arg(path).arg(rc);
            return false;
        }
        unsigned int protectedBook = 0;
        if (m_api->info(m_handle, FREEXL_BIFF_PASSWORD, &protectedBook) == FREEXL_OK &&
            protectedBook == FREEXL_BIFF_OBFUSCATED) {
            *error = QStringLiteral("Die Excel-Arbeitsmappe „%1“ ist mit einem Kennwort geschützt.").arg(path);
            return false;
        }
        return true;
    }
    const void *handle() const { return m_handle; }
    // valid once open() succeeded
    const FreeXl &api() const { return *m_api; }

    QStringList sheets() const
    {
        QStringList names;
        unsigned int count = 0;
        if (m_api->info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return names;
        // A name that cannot be read is kept as an empty string so that list position and sheet
        // index stay the same; read() depends on this when it selects by index.
        for (unsigned short i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (m_api->worksheetName(m_handle, i, &name) == FREEXL_OK && name)
                names << QString::fromUtf8(name);
            else
                names << QString();
        }
        return names;
    }

private:
    const FreeXl *m_api = nullptr;
    const void *m_handle = nullptr;
};

// Numbers become text through numberText (3.5 → "3,5", 42.0 → "42") and date cells through
// isoDateText ("1981-12-12" → "12.12.1981"). Text and time cells keep libfreexl's text, and any
// other cell type gives an empty value.
QString cellText(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return ImportText::numberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        return v.value.text_value ? ImportText::isoDateText(QString::fromUtf8(v.value.text_value)) : QString();
    default:
        return QString();
    }
}

} // namespace

namespace WorkbookSource {

bool sheetNames(const QString &path, QStringList *names, QString *error)
{
    Workbook book;
    QString message;
    if (!book.open(path, &message)) {
        if (error)
            *error = message;
        return false;
    }
    *names = book.sheets();
    return true;
}

bool read(const QString &path, const QString &sheet, ImportGrid *grid, QString *error)
{
    Workbook book;
    QString message;
    if (!book.open(path, &message)) {
        if (error)
            *error = message;
        return false;
    }
    // indexOf gives the first sheet of that name, and that index is the one libfreexl selects by.
    const int index = int(book.sheets().indexOf(sheet));
    if (index < 0) {
        if (error)
            *error = QStringLiteral("Die Arbeitsmappe „%1“ hat kein Blatt „%2“.").arg(path, sheet);
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (book.api().selectWorksheet(book.handle(), static_cast<unsigned short>(index)) != FREEXL_OK ||
        book.api().dimensions(book.handle(), &rows, &columns) != FREEXL_OK) {
        if (error)
            *error = QStringLiteral("Das Blatt „%1“ der Arbeitsmappe „%2“ kann nicht gelesen werden.").arg(sheet, path);
        return false;
    }
    ImportGrid out;
    if (columns == 0)
        rows = 0; // an empty sheet claims every row
    // rows after the last one with a value are formatting only
    std::vector<QStringList> records;
    // used is one past the last row with a non-empty value. Empty rows before it stay, so a blank
    // row between data reaches the import, which counts it as blank.
    size_t used = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList record;
        // Every kept row has exactly `columns` cells, so the grid's width equals the sheet's
        // column count.
        record.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (book.api().cellValue(book.handle(), r, c, &value) != FREEXL_OK)
                record << QString(); // a cell that cannot be read as text stays empty
            else
                record << cellText(value);
        }
        if (std::any_of(record.cbegin(), record.cend(), [](const QString &v) { return !v.isEmpty(); }))
            used = r + 1;
        records.push_back(std::move(record));
    }
    // Trailing rows without values are dropped: with 100 rows read and the last value in the third
    // row, three records remain.
    records.resize(used);
    for (QStringList &record : records)
        out.add(std::move(record));
    *grid = std::move(out);
    return true;
}

} // namespace WorkbookSource
