/*
 * Imports members in two steps on a stacked widget. Step one reads the chosen file through
 * WizardSource into m_preview, rereading whenever the table, the separator or the header box
 * changes. "Weiter" copies that grid into m_sourceCopy, and step two maps each member field (one
 * row of m_left) to a row of the copy in m_assignment, where -1 means unassigned. "Abschluss" runs
 * MemberImport on the copy with those assignments. m_filling blocks rereads while the code itself
 * refills the table list.
 */
#include "ui/TWizzardF.h"

#include "core/Prompts.h"
#include "exchange/WizardSource.h"
#include "ui/ImportGridModel.h"
#include "ui/ImportProgress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Read-only rows selected one at a time, so currentRow() is always a single field index.
QTableWidget *rowTable(const QString &name, int columns, QWidget *parent)
{
    auto *t = new QTableWidget(0, columns, parent);
    t->setObjectName(name);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

} // namespace

TWizzardF::TWizzardF(TDataModule1 &dm, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompts(prompts), m_fields(MemberImport::wizardFields())
{
    setObjectName(QStringLiteral("WizzardF"));
    setWindowTitle(QStringLiteral("Importassistent für Mitgliederdaten"));
    // One entry per field, in the order of m_fields and of m_left's rows; -1 leaves a field out of
    // the import.
    m_assignment.assign(m_fields.size(), -1);
    m_pages = new QStackedWidget(this);

    // step one
    auto *page1 = new QWidget(m_pages);
    m_quelle = new QLineEdit(page1);
    m_quelle->setObjectName(QStringLiteral("EQuelle"));
    auto *browse = new QPushButton(QStringLiteral("..."), page1);
    browse->setObjectName(QStringLiteral("BDurchsuchen"));
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_quelle);
    sourceRow->addWidget(browse);

    // A separate model for step two, so rereading on page one does not change what is being
    // assigned until "Weiter" copies it again.
    m_preview = new ImportGridModel(true, this);
    m_previewView = new QTableView(page1);
    m_previewView->setObjectName(QStringLiteral("SGVorschau"));
    m_previewView->setModel(m_preview);

    m_tables = new QListWidget(page1);
    m_tables->setObjectName(QStringLiteral("LBTabellen"));

    auto *sepGroup = new QGroupBox(QStringLiteral("2. Schritt für CSV- und Text-Dateien: Trennzeichen"), page1);
    auto *sepLayout = new QVBoxLayout(sepGroup);
    m_separators = new QButtonGroup(this);
    const struct
    {
        const char *name;
        const char *text;
        int id;
    } seps[] = {{"RBTabulator", "Tabulator", '\t'}, {"RBSemikolon", "Semikolon", ';'}, {"RBKomma", "Komma", ','}};
    for (const auto &s : seps) {
        auto *b = new QRadioButton(QString::fromUtf8(s.text), sepGroup);
        b->setObjectName(QString::fromUtf8(s.name));
        // Semicolon starts checked. The group is exclusive, so exactly one id stays checked.
        b->setChecked(s.id == ';');
        m_separators->addButton(b, s.id);
        sepLayout->addWidget(b);
    }
    m_feldbezeichner = new QCheckBox(QStringLiteral("1. Spalte in Excel-Datei enthält Feldbezeichner"), page1);
    m_feldbezeichner->setObjectName(QStringLiteral("CBFeldbezeichner"));
    auto *weiter = new QPushButton(QStringLiteral(" Weiter"), page1);
    weiter->setObjectName(QStringLiteral("BWeiter"));

    auto *tableBox = new QVBoxLayout;
    tableBox->addWidget(
        new QLabel(QStringLiteral("2. Schritt für Excel- und Accessdateien: Auswahl der Tabelle"), page1));
    tableBox->addWidget(m_tables);
    auto *steps = new QHBoxLayout;
    steps->addLayout(tableBox, 1);
    steps->addWidget(sepGroup);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_feldbezeichner);
    bottom->addStretch();
    bottom->addWidget(weiter);
    auto *l1 = new QVBoxLayout(page1);
    l1->addWidget(new QLabel(QStringLiteral("1. Schritt: Bitte wählen Sie die Quelldatei aus:"), page1));
    l1->addLayout(sourceRow);
    l1->addWidget(new QLabel(QStringLiteral("Hier sehen Sie die Vorschau der Datei"), page1));
    l1->addWidget(m_previewView, 1);
    l1->addLayout(steps);
    l1->addLayout(bottom);

    // step two
    auto *page2 = new QWidget(m_pages);
    m_left = rowTable(QStringLiteral("SGZuordnung"), 3, page2);
    m_left->setHorizontalHeaderLabels(
        {QStringLiteral("Feldname"), QStringLiteral("zug. Dateifeld"), QStringLiteral("1. Datensatz")});
    m_left->verticalHeader()->hide();
    // Every cell gets an item here because showAssignment and the arrow buttons only set text on
    // existing items.
    m_left->setRowCount(int(m_fields.size()));
    for (int i = 0; i < int(m_fields.size()); ++i)
        for (int c = 0; c < 3; ++c)
            m_left->setItem(i, c, new QTableWidgetItem());
    m_sourceCopy = new ImportGridModel(true, this);
    m_right = new QTableView(page2);
    m_right->setObjectName(QStringLiteral("SGQuelle"));
    m_right->setModel(m_sourceCopy);
    m_right->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_right->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *arrow = new QPushButton(QStringLiteral("<<"), page2);
    arrow->setObjectName(QStringLiteral("BPfeil"));
    auto *x = new QPushButton(QStringLiteral("X"), page2);
    x->setObjectName(QStringLiteral("BX"));
    auto *back = new QPushButton(QStringLiteral(" zurück zu Schritt 1"), page2);
    back->setObjectName(QStringLiteral("BZurueck"));
    auto *finish = new QPushButton(QStringLiteral(" Abschluss"), page2);
    finish->setObjectName(QStringLiteral("BAbschluss"));

    auto *leftGroup = new QGroupBox(QStringLiteral("Spaltenzuordnung"), page2);
    (new QVBoxLayout(leftGroup))->addWidget(m_left);
    auto *rightGroup = new QGroupBox(QStringLiteral("Quelldatei"), page2);
    (new QVBoxLayout(rightGroup))->addWidget(m_right);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(arrow);
    middle->addWidget(x);
    middle->addStretch();
    auto *tables = new QHBoxLayout;
    tables->addWidget(leftGroup, 1);
    tables->addLayout(middle);
    tables->addWidget(rightGroup, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(finish);
    auto *l2 = new QVBoxLayout(page2);
    l2->addWidget(new QLabel(QStringLiteral("3. Schritt: Bitte links und rechts die zusammengehörenden Zeilen "
                                            "markieren und dann auf den Pfeil klicken."),
                             page2));
    l2->addLayout(tables, 1);
    l2->addLayout(buttons);

    m_pages->addWidget(page1);
    m_pages->addWidget(page2);
    (new QVBoxLayout(this))->addWidget(m_pages);

    connect(browse, &QPushButton::clicked, this, &TWizzardF::onBDurchsuchenClicked);
    connect(m_tables, &QListWidget::currentRowChanged, this, &TWizzardF::onTableChosen);
    // Changing the separator or the header box rereads the same file and table.
    connect(m_separators, &QButtonGroup::idClicked, this, &TWizzardF::readSource);
    connect(m_feldbezeichner, &QCheckBox::toggled, this, &TWizzardF::readSource);
    connect(weiter, &QPushButton::clicked, this, &TWizzardF::onBWeiterClicked);
    connect(arrow, &QPushButton::clicked, this, &TWizzardF::onBPfeilClicked);
    connect(x, &QPushButton::clicked, this, &TWizzardF::onBXClicked);
    connect(back, &QPushButton::clicked, this, &TWizzardF::onBZurueckClicked);
    connect(finish, &QPushButton::clicked, this, &TWizzardF::onBAbschlussClicked);
    resize(780, 560);
}

QChar TWizzardF::separator() const
{
    return QChar(char16_t(m_separators->checkedId()));
}

void TWizzardF::readSource()
{
    const QString path = m_quelle->text();
    // An empty path means no file yet; while m_filling is set a reread would run inside the list
    // refill.
    if (path.isEmpty() || m_filling)
        return;
    // The current list goes in; an empty list lets WizardSource report the file's tables.
    QStringList tables;
    for (int i = 0; i < m_tables->count(); ++i)
        tables << m_tables->item(i)->text();
    const bool listWasEmpty = tables.isEmpty();
    QString table = m_table;
    ImportGrid grid;
    QString error;
    const bool ok = WizardSource::read(path, &tables, &table, separator(), &grid, &error);
    // The list is filled only the first time tables come back. Setting its row under m_filling
    // keeps onTableChosen from starting a second read, and a table not found gives row -1, so
    // nothing is selected.
    if (listWasEmpty && !tables.isEmpty()) {
        m_filling = true;
        m_tables->addItems(tables);
        m_tables->setCurrentRow(int(tables.indexOf(table)));
        m_filling = false;
    }
    // Kept even when reading failed, so the next reread uses the same table.
    m_table = table;
    if (!ok) {
        m_prompts.error(error); // the preview keeps what it showed
        return;
    }
    m_preview->setGrid(grid);
}

void TWizzardF::onBDurchsuchenClicked()
{
    // An empty path means the user cancelled; the old file, list and preview stay.
    const QString path = m_prompts.openFileName(QStringLiteral("Quelldatei öffnen"), m_quelle->text(), QString());
    if (path.isEmpty())
        return;
    // Clearing the list fires currentRowChanged, which m_filling turns into a no-op.
    m_filling = true;
    m_tables->clear();
    m_filling = false;
    // Emptied so the new file's read picks its own table.
    m_table.clear();
    m_quelle->setText(path);
    // setText triggers nothing by itself, so the read is started here.
    readSource();
}

void TWizzardF::onTableChosen()
{
    // currentItem is null after the list was cleared.
    if (m_filling || !m_tables->currentItem())
        return;
    m_table = m_tables->currentItem()->text();
    readSource();
}

void TWizzardF::showAssignment(int field)
{
    const int source = m_assignment[size_t(field)];
    const ImportGrid &grid = m_sourceCopy->grid();
    m_left->item(field, 0)->setText(m_fields[size_t(field)].caption);
    // A source of -1 shows blank cells. Column 1 shows grid.cell(0, source) and column 2
    // grid.cell(1, source), the same cells the arrow writes.
    m_left->item(field, 1)->setText(source < 0 ? QString() : grid.cell(0, source));
    m_left->item(field, 2)->setText(source < 0 ? QString() : grid.cell(1, source));
}

void TWizzardF::onBWeiterClicked()
{
    // A path typed by hand has not been read yet, so it is read once before the copy.
    if (m_preview->grid().records.empty() && !m_quelle->text().isEmpty())
        readSource();
    // Assignments stay as they were; every row is redrawn because the copied grid may now differ.
    m_sourceCopy->setGrid(m_preview->grid());
    for (int i = 0; i < int(m_fields.size()); ++i)
        showAssignment(i);
    m_pages->setCurrentIndex(1);
}

void TWizzardF::onBPfeilClicked()
{
    const int field = m_left->currentRow();
    const int source = m_right->currentIndex().isValid() ? m_right->currentIndex().row() : -1;
    // Both a member field and a source row must be selected; otherwise nothing changes.
    if (field < 0 || source < 0 || field >= int(m_fields.size()))
        return;
    m_assignment[size_t(field)] = source;
    m_left->item(field, 1)->setText(m_sourceCopy->grid().cell(0, source));
    m_left->item(field, 2)->setText(m_sourceCopy->grid().cell(1, source));
}

void TWizzardF::onBXClicked()
{
    const int field = m_left->currentRow();
    if (field < 0 || field >= int(m_fields.size()))
        return;
    m_assignment[size_t(field)] = -1;
    m_left->item(field, 1)->setText(QString());
    m_left->item(field, 2)->setText(QString());
}

void TWizzardF::onBZurueckClicked()
{
    m_pages->setCurrentIndex(0);
}

void TWizzardF::onBAbschlussClicked()
{
    // Importing with no field assigned is refused, and the dialog stays on step two.
    if (std::all_of(m_assignment.begin(), m_assignment.end(), [](int c) { return c < 0; })) {
        m_prompts.information(QStringLiteral("Bitte mindestens ein Feld zuordnen."));
        return;
    }
    MemberImport::Options options;
    // With the header box checked the import starts at index 1 rather than 0.
    options.firstRecord = m_feldbezeichner->isChecked() ? 1 : 0;
    if (WizardSource::kindOf(m_quelle->text()) == WizardSource::Kind::Database)
        options.recordNoun = QStringLiteral("Datensatz");
    // progress outlives run() and is finished before the summary appears.
    ImportProgress progress(this);
    options.progress = progress.callback();
    m_result = MemberImport::run(m_dm, m_sourceCopy->grid(), m_fields, m_assignment, options);
    progress.finish();
    m_prompts.information(MemberImport::summary(m_result, options));
    // The next opening starts at step one, with the assignments still in place.
    m_pages->setCurrentIndex(0);
    accept();
}
