#pragma once

#include "core/ColumnMask.h" // the rules the two lists follow

#include <QDialog>

class MemberColumns;
class Prompts;
class QLineEdit;
class QListWidget;
class SettingsStore;

// "Anzuzeigende Spalten": which member columns the grids show, and the labels
// of the four free fields.
class TZellenZeigenF : public QDialog
{
    Q_OBJECT
public:
    TZellenZeigenF(SettingsStore &settings, MemberColumns &columns, Prompts &prompts, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

public:
    void done(int result) override;

private:
    void fillLists();
    void onBLinksClicked();
    void onBRechtsClicked();

    SettingsStore &m_settings;
    MemberColumns &m_columns;
    Prompts &m_prompts;
    qint32 m_working = 0;
    QListWidget *m_shown;
    QListWidget *m_rest;
    QLineEdit *m_labels[4];
};
