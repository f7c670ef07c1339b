/*
 * Imports member records from a delimited file in two steps held in a stacked widget. On the first
 * page the user chooses a path, separator, text qualifier and title-line flag, and the file is
 * read into an ImportGrid shown by the preview model. Changing the separator or qualifier rereads
 * the file. Weiter fills the second page with one row per file column, where the user pairs a
 * member field on the left with a file column on the right. The pairs live in m_assignment, and OK
 * passes grid, fields and assignment to MemberImport::run.
 */
#include "ui/TImportF.h"

#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "exchange/DelimitedReader.h"
#include "ui/ImportGridModel.h"
#include "ui/ImportProgress.h"
#include "ui/Manual.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each radio button's id in its group is the character it stands for, e.g. 59 for the semicolon,
// so separator() and qualifier() turn the checked id straight back into a character.
QRadioButton *choice(QButtonGroup *group, QLayout *layout, const QString &name, const QString &text, int id,
                     QWidget *parent)
{
    auto *b = new QRadioButton(text, parent);
    b->setObjectName(name);
    group->addButton(b, id);
    layout->addWidget(b);
    return b;
}

// Both assignment tables are read-only and select single whole rows, so currentRow() names exactly
// one field or file column for the arrow and clear buttons.
QTableWidget *assignmentTable(const QStringList &headings, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(headings.size()), parent);
    t->setHorizontalHeaderLabels(headings);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void setCell(QTableWidget *t, int row, int column, const QString &text)
{
    t->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

TImportF::TImportF(TDataModule1 &dm, const MemberColumns &columns, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompts(prompts), m_fields(MemberImport::csvFields(columns))
{
    setObjectName(QStringLiteral("ImportF"));
    setWindowTitle(QStringLiteral("Daten importieren"));
    // Closing hides the window without deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // One entry per offered field, holding a file column index or -1 for none; the left table's
    // rows use the same indexes as m_fields.
    m_assignment.assign(m_fields.size(), -1);
    m_pages = new QStackedWidget(this);

    // file page
    auto *filePage = new QWidget(m_pages);
    auto *fileGroup = new QGroupBox(QStringLiteral("Dateiname (Excel, CSV oder TXT)"), filePage);
    m_quelldatei = new QLineEdit(fileGroup);
    m_quelldatei->setObjectName(QStringLiteral("Quelldatei"));
    auto *browse = new QPushButton(QStringLiteral("..."), fileGroup);
    browse->setObjectName(QStringLiteral("BDurchsuchen"));
    auto *fileRow = new QHBoxLayout(fileGroup);
    fileRow->addWidget(m_quelldatei);
    fileRow->addWidget(browse);

    auto *sepGroup = new QGroupBox(QStringLiteral("Feld-Trennzeichen"), filePage);
    auto *sepLayout = new QVBoxLayout(sepGroup);
    m_separators = new QButtonGroup(this);
    // Tab is the preset separator, and since a QButtonGroup is exclusive by default, one button of
    // each group stays checked.
    choice(m_separators, sepLayout, QStringLiteral("RBTabulator"), QStringLiteral("Tabulator"), '\t', sepGroup)
        ->setChecked(true);
    choice(m_separators, sepLayout, QStringLiteral("RBSemikolon"), QStringLiteral("Semikolon"), ';', sepGroup);
    choice(m_separators, sepLayout, QStringLiteral("RBKomma"), QStringLiteral("Komma"), ',', sepGroup);

    auto *qualGroup = new QGroupBox(QStringLiteral("Text-Kennzeichner"), filePage);
    auto *qualLayout = new QVBoxLayout(qualGroup);
    m_qualifiers = new QButtonGroup(this);
    choice(m_qualifiers, qualLayout, QStringLiteral("RBAnfuehrung"), QStringLiteral("Anführungszeichen: \" \""), '"',
           qualGroup);
    choice(m_qualifiers, qualLayout, QStringLiteral("RBApostroph"), QStringLiteral("Anführungszeichen: ' '"), '\'',
           qualGroup);
    // Id 0 marks no qualifier and is the preset.
    choice(m_qualifiers, qualLayout, QStringLiteral("RBKeine"), QStringLiteral("keine"), 0, qualGroup)
        ->setChecked(true);

    auto *titleGroup = new QGroupBox(QStringLiteral("Titelzeile"), filePage);
    m_titelzeile = new QCheckBox(QStringLiteral("Erste Zeile enthält die Feldbezeichner"), titleGroup);
    m_titelzeile->setObjectName(QStringLiteral("CBTitelzeile"));
    m_titelzeile->setChecked(true);
    (new QVBoxLayout(titleGroup))->addWidget(m_titelzeile);

    m_preview = new ImportGridModel(false, this);
    // Matches the title box, which starts ticked.
    m_preview->setHeadingRow(true);
    m_previewView = new QTableView(filePage);
    m_previewView->setObjectName(QStringLiteral("SGVorschau"));
    m_previewView->setModel(m_preview);

    m_weiter = new QPushButton(QStringLiteral("Weiter"), filePage);
    m_weiter->setObjectName(QStringLiteral("BWeiter"));
    // Weiter is enabled only once a path is picked, or an option is changed while a path is filled
    // in.
    m_weiter->setEnabled(false);
    m_schliessen = new QPushButton(QStringLiteral("Schließen"), filePage);
    m_schliessen->setObjectName(QStringLiteral("BSchliessen"));
    QPushButton *help1 = helpButton(prompts, filePage, QStringLiteral("?"), QStringLiteral("Hile aufrufen"));

    auto *options = new QHBoxLayout;
    options->addWidget(sepGroup);
    options->addWidget(qualGroup);
    options->addWidget(titleGroup);
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(help1);
    fileButtons->addStretch();
    fileButtons->addWidget(m_weiter);
    fileButtons->addWidget(m_schliessen);
    auto *fileLayout = new QVBoxLayout(filePage);
    fileLayout->addWidget(fileGroup);
    fileLayout->addLayout(options);
    fileLayout->addWidget(m_previewView, 1);
    fileLayout->addLayout(fileButtons);

    // assignment page
    auto *assignPage = new QWidget(m_pages);
    auto *hint = new QLabel(
        QStringLiteral("Bitte ein beiden Tabellen die zusammengehörigen Felder markieren und den Pfeil anklicken."),
        assignPage);
    m_left = assignmentTable(
        {QStringLiteral("Feldname"), QStringLiteral("zug. Dateifeld"), QStringLiteral("1. Datensatz")}, assignPage);
    m_left->setObjectName(QStringLiteral("SGZuordnung"));
    // Columns 1 and 2 get empty items up front. The arrow and clear handlers call setText on
    // item(field, 1) and item(field, 2), and a cell that was never set has no item.
    m_left->setRowCount(int(m_fields.size()));
    for (int i = 0; i < int(m_fields.size()); ++i) {
        setCell(m_left, i, 0, m_fields[size_t(i)].caption);
        setCell(m_left, i, 1, QString());
        setCell(m_left, i, 2, QString());
    }
    m_right = assignmentTable({QStringLiteral("Datei-Feldname"), QStringLiteral("1. Datensatz")}, assignPage);
    m_right->setObjectName(QStringLiteral("SGDatei"));
    auto *arrow = new QPushButton(QStringLiteral("<<"), assignPage);
    arrow->setObjectName(QStringLiteral("BPfeil"));
    auto *clear = new QPushButton(QStringLiteral("Zuordnung löschen"), assignPage);
    clear->setObjectName(QStringLiteral("BZuordnungLoeschen"));
    m_ok = new QPushButton(QStringLiteral("OK"), assignPage);
    m_ok->setObjectName(QStringLiteral("BOK"));
    m_schliessen2 = new QPushButton(QStringLiteral("Schließen"), assignPage);
    m_schliessen2->setObjectName(QStringLiteral("BSchliessen2"));
    QPushButton *help2 = helpButton(prompts, assignPage, QStringLiteral("?"), QStringLiteral("Hile aufrufen"));
    m_warten =
        new QLabel(QStringLiteral("Bitte einen Moment warten, bis die Datensätze importiert worden sind."), assignPage);
    m_warten->setObjectName(QStringLiteral("LWarten"));
    m_warten->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // The waiting hint is shown only while onBOKClicked runs the import.
    m_warten->hide();

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(arrow);
    middle->addWidget(clear);
    middle->addStretch();
    auto *tables = new QHBoxLayout;
    tables->addWidget(m_left, 3);
    tables->addLayout(middle);
    tables->addWidget(m_right, 2);
    auto *assignButtons = new QHBoxLayout;
    assignButtons->addWidget(help2);
    assignButtons->addWidget(m_warten, 1);
    assignButtons->addWidget(m_ok);
    assignButtons->addWidget(m_schliessen2);
    auto *assignLayout = new QVBoxLayout(assignPage);
    assignLayout->addWidget(hint);
    assignLayout->addLayout(tables, 1);
    assignLayout->addLayout(assignButtons);

    m_pages->addWidget(filePage);
    m_pages->addWidget(assignPage);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    connect(browse, &QPushButton::clicked, this, &TImportF::onBDurchsuchenClicked);
    // Separator and qualifier clicks reread the file; the title box does not.
    connect(m_separators, &QButtonGroup::idClicked, this, &TImportF::onOptionChanged);
    connect(m_qualifiers, &QButtonGroup::idClicked, this, &TImportF::onOptionChanged);
    connect(m_titelzeile, &QCheckBox::toggled, this, &TImportF::onTitelzeileToggled);
    connect(m_weiter, &QPushButton::clicked, this, &TImportF::onBWeiterClicked);
    connect(m_schliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_schliessen2, &QPushButton::clicked, this, &QDialog::reject);
    connect(arrow, &QPushButton::clicked, this, &TImportF::onBPfeilClicked);
    connect(clear, &QPushButton::clicked, this, &TImportF::onBZuordnungLoeschenClicked);
    connect(m_ok, &QPushButton::clicked, this, &TImportF::onBOKClicked);
    resize(760, 520);
}

QChar TImportF::separator() const
{
    // The checked id is the character code itself, e.g. 44 becomes ','.
    return QChar(char16_t(m_separators->checkedId()));
}

QChar TImportF::qualifier() const
{
    const int id = m_qualifiers->checkedId();
    // Id 0 (keine) gives a null QChar, which readFile passes on when no qualifier is wanted.
    return id > 0 ? QChar(char16_t(id)) : QChar();
}

// Reads the file with the current separator and qualifier, and replaces the preview grid only on
// success.
void TImportF::readFile()
{
    ImportGrid grid;
    QString error;
    if (!DelimitedReader::readFile(m_quelldatei->text(), separator(), qualifier(), &grid, &error)) {
        m_prompts.error(error); // the preview keeps what it showed
        return;
    }
    m_preview->setGrid(grid);
}

void TImportF::onBDurchsuchenClicked()
{
    const QString path = m_prompts.openFileName(QStringLiteral("Quelldatei öffnen"), m_quelldatei->text(), QString());
    // An empty path leaves the field, Weiter and the preview as they were.
    if (path.isEmpty())
        return;
    m_quelldatei->setText(path);
    m_weiter->setEnabled(true);
    readFile();
}

void TImportF::onOptionChanged()
{
    // Without a path there is nothing to reread, and Weiter stays as it is.
    if (m_quelldatei->text().isEmpty())
        return;
    m_weiter->setEnabled(true);
    readFile();
}

void TImportF::onTitelzeileToggled()
{
    // Only the preview's heading flag changes; the grid is not reread, and columnName() checks the
    // box itself when Weiter is pressed.
    m_preview->setHeadingRow(m_titelzeile->isChecked());
}

QString TImportF::columnName(int column) const
{
    // With a title line the name is the file's own heading in grid row 0; otherwise columns are
    // numbered from one, so column 2 becomes FELD 3.
    if (m_titelzeile->isChecked())
        return m_preview->grid().cell(0, column);
    return QStringLiteral("FELD ") + QString::number(column + 1);
}

void TImportF::onBWeiterClicked()
{
    // a typed path is read as well, not only one chosen with the browse button
    if (m_preview->grid().records.empty() && !m_quelldatei->text().isEmpty())
        readFile();
    const ImportGrid &grid = m_preview->grid();
    // The right table is rebuilt on every Weiter, one row per grid column, with its name and the
    // cell of grid row 1. Its row indexes are the column indexes stored in m_assignment.
    m_right->setRowCount(grid.width);
    for (int c = 0; c < grid.width; ++c) {
        setCell(m_right, c, 0, columnName(c));
        setCell(m_right, c, 1, grid.cell(1, c));
    }
    m_pages->setCurrentIndex(1);
}

void TImportF::onBPfeilClicked()
{
    const int field = m_left->currentRow();
    const int column = m_right->currentRow();
    // Nothing happens unless a row is selected in both tables. A new column for a field overwrites
    // the old one, and one column may serve several fields.
    if (field < 0 || column < 0 || field >= int(m_fields.size()))
        return;
    m_left->item(field, 1)->setText(m_right->item(column, 0)->text());
    m_left->item(field, 2)->setText(m_right->item(column, 1)->text());
    m_assignment[size_t(field)] = column;
}

void TImportF::onBZuordnungLoeschenClicked()
{
    const int field = m_left->currentRow();
    // Clearing needs only a selected field and sets its entry back to -1.
    if (field < 0 || field >= int(m_fields.size()))
        return;
    m_left->item(field, 1)->setText(QString());
    m_left->item(field, 2)->setText(QString());
    m_assignment[size_t(field)] = -1;
}

void TImportF::onBOKClicked()
{
    // At least one field must have a column; otherwise only a hint is shown and nothing is
    // imported.
    if (std::all_of(m_assignment.begin(), m_assignment.end(), [](int c) { return c < 0; })) {
        m_prompts.information(QStringLiteral("Bitte mindestens ein Feld zuordnen."));
        return;
    }
    m_warten->show();
    // Close and OK stay disabled while MemberImport::run works within this call, and are enabled
    // again once it returns.
    m_schliessen2->setEnabled(false);
    m_ok->setEnabled(false);
    MemberImport::Options options;
    // With a title line the import starts at grid row 1, so the headings are not imported as a
    // member.
    options.firstRecord = m_titelzeile->isChecked() ? 1 : 0;
    ImportProgress progress(this);
    options.progress = progress.callback();
    m_result = MemberImport::run(m_dm, m_preview->grid(), m_fields, m_assignment, options);
    progress.finish();
    m_warten->hide();
    m_schliessen2->setEnabled(true);
    m_ok->setEnabled(true);
    // The summary is built from the result and the same options; the window stays on the
    // assignment page afterwards.
    m_prompts.information(MemberImport::summary(m_result, options));
}
