#pragma once

#include "exchange/ExportChoices.h"

#include <QObject>

#include <map>

class Prompts;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// What the export windows share: "Dateiname" with "Zieldatei" and the browse
// button, "Format", "Feld-Trennzeichen", "Text-Kennzeichner", "Titelzeile" and
// "Exportieren". The controls follow ExportChoices, which holds the rules.
class ExportControls : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool withExcel = false;
        // Cancelling the file dialog empties "Zieldatei" (else it stays).
        bool cancelEmptiesTarget = false;
    };

    ExportControls(QWidget *owner, Prompts &prompts, Options options);

    ExportChoices choices;

    QGroupBox *targetGroup = nullptr;
    QGroupBox *formatGroup = nullptr;
    QGroupBox *separatorGroup = nullptr;
    QGroupBox *qualifierGroup = nullptr;
    QGroupBox *titleGroup = nullptr;
    QLineEdit *target = nullptr;
    QPushButton *browse = nullptr;
    QPushButton *exportButton = nullptr;

    // Opening: "Zieldatei" empty, "Exportieren" off, the CSV settings.
    void reset();
    // Format, separator, qualifier and title line as ExportChoices has them.
    void showChoices();

private:
    void onBrowse();

    Prompts &m_prompts;
    Options m_options;
    QWidget *m_owner;
    std::map<ExportChoices::Format, QRadioButton *> m_formats;
    std::map<ExportChoices::Separator, QRadioButton *> m_separators;
    std::map<ExportChoices::Qualifier, QRadioButton *> m_qualifiers;
    QCheckBox *m_title = nullptr;
};
