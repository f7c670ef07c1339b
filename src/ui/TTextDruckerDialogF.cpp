/*
 * Lets the user pick a member range and a printer for a form letter, then renders one letter per
 * member into a print preview. openFor lends the dialog the caller's letter only while exec runs.
 * showEvent refills both member choosers and the printer label each time the dialog is shown, and
 * the "nur 1. Mitglied" box pins both choosers to the first entry and disables them. printLetters
 * turns the chosen entries into member numbers, collects the members in that range, prepares the
 * run and hands it to the preview.
 */
#include "ui/TTextDruckerDialogF.h"

#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "printing/FormLetter.h"
#include "printing/MemberChoice.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"
#include "ui/PrintPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

TTextDruckerDialogF::TTextDruckerDialogF(TDataModule1 &dm, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompts(prompts)
{
    setObjectName(QStringLiteral("TextDruckerDialogF"));
    setWindowTitle(QStringLiteral("Serienbrief drucken"));

    auto *printerGroup = new QGroupBox(QStringLiteral("Drucker"), this);
    m_printerLabel = new QLabel(QStringLiteral("Drucker:"), printerGroup);
    m_printerLabel->setObjectName(QStringLiteral("LDrucker"));
    auto *change = new QPushButton(QStringLiteral("Ändern"), printerGroup);
    change->setObjectName(QStringLiteral("BAendern"));
    // Without autoDefault this button cannot become the default button when it has focus, so Enter
    // does not open the printer dialog.
    change->setAutoDefault(false);
    auto *printerRow = new QHBoxLayout(printerGroup);
    printerRow->addWidget(m_printerLabel, 1);
    printerRow->addWidget(change);

    auto *members = new QGroupBox(QStringLiteral("Mitglieder"), this);
    m_from = new QComboBox(members);
    m_from->setObjectName(QStringLiteral("CBVon"));
    m_from->setMinimumContentsLength(28);
    m_to = new QComboBox(members);
    m_to->setObjectName(QStringLiteral("CBBis"));
    m_to->setMinimumContentsLength(28);
    m_fromLabel = new QLabel(QStringLiteral("von"), members);
    m_toLabel = new QLabel(QStringLiteral("bis"), members);
    m_onlyFirst = new QCheckBox(QStringLiteral("nur 1. Mitglied drucken"), members);
    m_onlyFirst->setObjectName(QStringLiteral("CBNurErstes"));
    auto *grid = new QGridLayout(members);
    grid->addWidget(m_fromLabel, 0, 0);
    grid->addWidget(m_from, 0, 1);
    grid->addWidget(m_toLabel, 1, 0);
    grid->addWidget(m_to, 1, 1);
    grid->addWidget(m_onlyFirst, 2, 1);

    auto *print = new QPushButton(QStringLiteral("Drucken"), this);
    print->setObjectName(QStringLiteral("BDrucken"));
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BAbbrechen"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addWidget(members);
    layout->addLayout(buttons);

    connect(m_onlyFirst, &QCheckBox::toggled, this, [this]() { applyOnlyFirst(); });
    connect(change, &QPushButton::clicked, this, [this]() {
        // The print dialog works on a local printer; the label then shows whatever the dialog left
        // in it, whether it was accepted or cancelled.
        QPrinter printer;
        Printers::prepare(printer);
        QPrintDialog dialog(&printer, this);
        dialog.exec();
        m_printerLabel->setText(QStringLiteral("Drucker: ") + Printers::label(printer));
    });
    connect(print, &QPushButton::clicked, this, [this]() {
        if (printLetters())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TTextDruckerDialogF::openFor(const QTextDocument &letter, bool onlyFirst)
{
    // m_letter points at the caller's document only while exec runs. It is reset afterwards, so a
    // printLetters call made outside openFor returns false.
    m_letter = &letter;
    // Set before exec; showEvent applies it again after refilling the choosers, which moves them
    // back to the first entry when it is on.
    setOnlyFirst(onlyFirst);
    const int result = exec();
    m_letter = nullptr;
    return result;
}

bool TTextDruckerDialogF::onlyFirst() const
{
    return m_onlyFirst->isChecked();
}

void TTextDruckerDialogF::setOnlyFirst(bool on)
{
    m_onlyFirst->setChecked(on);
    applyOnlyFirst();
}

void TTextDruckerDialogF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QStringList entries = MemberChoice::entries(*m_dm.members());
    m_from->clear();
    m_from->addItems(entries);
    m_to->clear();
    m_to->addItems(entries);
    // With 3 entries "von" gets 0 and "bis" gets 2, covering the whole list. With none, both get
    // -1 (no selection), which printLetters checks for.
    m_from->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    m_to->setCurrentIndex(int(entries.size()) - 1);
    QPrinter printer;
    Printers::prepare(printer);
    m_printerLabel->setText(QStringLiteral("Drucker: ") + Printers::label(printer));
    applyOnlyFirst();
}

void TTextDruckerDialogF::applyOnlyFirst()
{
    const bool on = m_onlyFirst->isChecked();
    // The count check keeps an empty chooser from being set to index 0.
    if (on && m_from->count() > 0) {
        m_from->setCurrentIndex(0);
        m_to->setCurrentIndex(0);
    }
    for (QWidget *w : {static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_to),
                       static_cast<QWidget *>(m_fromLabel), static_cast<QWidget *>(m_toLabel)})
        w->setEnabled(!on);
}

quint16 TTextDruckerDialogF::boundOf(const QString &entry)
{
    // Reads the number before the first blank: "17 xyz" gives 17, "70000 xyz" gives 65535, and "-3
    // xyz" or "xyz" gives 0.
    const int blank = entry.indexOf(QLatin1Char(' '));
    bool ok = false;
    const qlonglong n = (blank < 0 ? entry : entry.left(blank)).toLongLong(&ok);
    if (!ok || n < 0)
        return 0;
    return quint16(std::min<qlonglong>(n, 65535));
}

bool TTextDruckerDialogF::printLetters()
{
    if (!m_letter)
        return false;
    // An index of -1 means the chooser was empty when showEvent last filled it.
    if (m_from->currentIndex() < 0 || m_to->currentIndex() < 0) {
        m_prompts.information(
            QStringLiteral("Es sind keine Mitglieder vorhanden, für die Briefe gedruckt werden könnten."));
        return false;
    }
    const Table &members = *m_dm.members();
    // The bounds are member numbers parsed from the entry text, not list positions; FormLetter
    // decides which members lie between them.
    const std::vector<int> memberSlots =
        FormLetter::membersInRange(members, boundOf(m_from->currentText()), boundOf(m_to->currentText()));
    if (memberSlots.empty()) {
        m_prompts.information(QStringLiteral("Zwischen den gewählten Mitgliedern liegt kein Mitglied."));
        return false;
    }
    FormLetter::Run run;
    QString error;
    // Whatever message prepare leaves in error is shown unchanged.
    if (!run.prepare(*m_letter, members, memberSlots, m_dm.classes(), &error)) {
        m_prompts.error(error);
        return false;
    }
    PrintJob job;
    run.attach(job);
    // run and job are locals that stay alive until the modal preview returns. true is returned
    // even if the preview is closed without printing, so the dialog is then accepted.
    PrintPreview preview(job, m_prompts, QStringLiteral("Gildora"), this);
    preview.exec();
    return true;
}
