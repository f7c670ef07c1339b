/*
 * Builds the controls the export windows share onto the owner widget and keeps them in step with
 * one ExportChoices value. Each radio button is held in a map under its enum value. A click writes
 * that value into choices, and showChoices() then redraws every button and group from choices, so
 * which options apply is decided only by ExportChoices. The text of "Zieldatei", typed or filled
 * by the file dialog, decides whether "Exportieren" is enabled. The constructor ends with reset(),
 * so the window opens on CSV with no target.
 */
#include "ui/ExportControls.h"

#include "core/Prompts.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The button is added to the group's layout, so the group must already have one, as group()
// installs it.
QRadioButton *radio(QGroupBox *group, const QString &text, const char *name)
{
    auto *r = new QRadioButton(text, group);
    r->setObjectName(QString::fromLatin1(name));
    group->layout()->addWidget(r);
    return r;
}

QGroupBox *group(QWidget *owner, const QString &title, const char *name)
{
    auto *g = new QGroupBox(title, owner);
    g->setObjectName(QString::fromLatin1(name));
    // The layout is installed on the group by its constructor, and radio() relies on it being
    // there.
    new QVBoxLayout(g);
    return g;
}

} // namespace

ExportControls::ExportControls(QWidget *owner, Prompts &prompts, Options options)
    : QObject(owner), m_prompts(prompts), m_options(options), m_owner(owner)
{
    using F = ExportChoices::Format;
    using S = ExportChoices::Separator;
    using Q = ExportChoices::Qualifier;

    targetGroup = new QGroupBox(QStringLiteral("Dateiname"), owner);
    targetGroup->setObjectName(QStringLiteral("GBDateiname"));
    target = new QLineEdit(targetGroup);
    target->setObjectName(QStringLiteral("EZieldatei"));
    target->setPlaceholderText(QStringLiteral("Zieldatei"));
    browse = new QPushButton(QStringLiteral("..."), targetGroup);
    browse->setObjectName(QStringLiteral("BDurchsuchen"));
    browse->setToolTip(QStringLiteral("Zieldatei wählen"));
    // Not auto-default, so pressing Return in the window does not press these buttons.
    browse->setAutoDefault(false);
    auto *targetRow = new QHBoxLayout(targetGroup);
    targetRow->addWidget(target, 1);
    targetRow->addWidget(browse);

    formatGroup = group(owner, QStringLiteral("Format"), "GBFormat");
    m_formats[F::Csv] = radio(formatGroup, QStringLiteral("CSV"), "RBCSV");
    m_formats[F::Html] = radio(formatGroup, QStringLiteral("HTML"), "RBHTML");
    m_formats[F::Txt] = radio(formatGroup, QStringLiteral("TXT"), "RBTXT");
    // Without withExcel there is no Excel button. showChoices() looks buttons up with map::at, so
    // choices must then never hold Excel.
    if (options.withExcel)
        m_formats[F::Excel] = radio(formatGroup, QStringLiteral("Excel"), "RBExcel");

    separatorGroup = group(owner, QStringLiteral("Feld-Trennzeichen"), "GBTrennzeichen");
    m_separators[S::Tabulator] = radio(separatorGroup, QStringLiteral("Tabulator"), "RBTabulator");
    m_separators[S::Semikolon] = radio(separatorGroup, QStringLiteral("Semikolon"), "RBSemikolon");
    m_separators[S::Komma] = radio(separatorGroup, QStringLiteral("Komma"), "RBKomma");

    qualifierGroup = group(owner, QStringLiteral("Text-Kennzeichner"), "GBKennzeichner");
    m_qualifiers[Q::Doppelt] = radio(qualifierGroup, QStringLiteral("Anführungszeichen: \"\""), "RBDoppelt");
    m_qualifiers[Q::Einfach] = radio(qualifierGroup, QStringLiteral("Anführungszeichen: ' '"), "RBEinfach");
    m_qualifiers[Q::Keine] = radio(qualifierGroup, QStringLiteral("keine"), "RBKeine");

    titleGroup = group(owner, QStringLiteral("Titelzeile"), "GBTitelzeile");
    m_title = new QCheckBox(QStringLiteral("Erste Zeile enthält die Feldbezeichner"), titleGroup);
    m_title->setObjectName(QStringLiteral("CBTitelzeile"));
    titleGroup->layout()->addWidget(m_title);

    exportButton = new QPushButton(QStringLiteral("Exportieren"), owner);
    exportButton->setObjectName(QStringLiteral("BExportieren"));
    exportButton->setAutoDefault(false);

    // The enum value is copied into f so that each connected lambda keeps its own value.
    for (auto &[format, button] : m_formats) {
        const F f = format;
        connect(button, &QRadioButton::clicked, this, [this, f]() {
            choices.setFormat(f);
            showChoices();
        });
    }
    for (auto &[separator, button] : m_separators) {
        const S s = separator;
        connect(button, &QRadioButton::clicked, this, [this, s]() {
            choices.setSeparator(s);
            showChoices();
        });
    }
    for (auto &[qualifier, button] : m_qualifiers) {
        const Q q = qualifier;
        connect(button, &QRadioButton::clicked, this, [this, q]() {
            choices.setQualifier(q);
            showChoices();
        });
    }
    // showChoices() sets the box to choices.titleLine, so the toggled signal it causes writes back
    // the same value.
    connect(m_title, &QCheckBox::toggled, this, [this](bool on) { choices.titleLine = on; });
    connect(target, &QLineEdit::textChanged, this,
            [this](const QString &text) { exportButton->setEnabled(!text.isEmpty()); });
    connect(browse, &QPushButton::clicked, this, &ExportControls::onBrowse);
    reset();
}

void ExportControls::reset()
{
    target->clear();
    exportButton->setEnabled(false);
    // Only the format is set here; separator, qualifier and title line are whatever ExportChoices
    // holds after setFormat(Csv).
    choices.setFormat(ExportChoices::Format::Csv);
    showChoices();
}

void ExportControls::showChoices()
{
    // map::at requires a button for each current choice. Every enum value of separator and
    // qualifier has one, while Excel has one only with the option.
    m_formats.at(choices.format())->setChecked(true);
    m_separators.at(choices.separator())->setChecked(true);
    m_qualifiers.at(choices.qualifier())->setChecked(true);
    // Whether a group or single option is enabled is asked of ExportChoices for the current
    // format, so disabled options are still shown as checked when chosen.
    separatorGroup->setEnabled(choices.groupsEnabled());
    qualifierGroup->setEnabled(choices.groupsEnabled());
    for (auto &[separator, button] : m_separators)
        button->setEnabled(choices.choiceEnabled(separator));
    for (auto &[qualifier, button] : m_qualifiers)
        button->setEnabled(choices.choiceEnabled(qualifier));
    m_title->setChecked(choices.titleLine);
}

void ExportControls::onBrowse()
{
    const ExportChoices::Format f = choices.format();
    QString path = m_prompts.saveFileName(QStringLiteral("Zieldatei"), QDir::homePath(), ExportChoices::fileFilter(f));
    // An empty path means the dialog was cancelled. With cancelEmptiesTarget the target is
    // cleared, which turns "Exportieren" off through textChanged.
    if (path.isEmpty()) {
        if (m_options.cancelEmptiesTarget)
            target->clear();
        return;
    }
    // A name without a suffix gets the format's default suffix, so "liste" becomes "liste."
    // followed by defaultSuffix(f). A name that has any suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + ExportChoices::defaultSuffix(f);
    target->setText(QDir::toNativeSeparators(path));
}
