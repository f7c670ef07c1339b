#pragma once

#include <QDialog>

#include <vector>

class ExportControls;
class MemberColumns;
class Prompts;
class QCheckBox;
class TDataModule1;

// "Daten exportieren": the current member selection as CSV, TXT or HTML.
class TExportF : public QDialog
{
    Q_OBJECT
public:
    TExportF(TDataModule1 &dm, const MemberColumns &columns, Prompts &prompts, QWidget *parent = nullptr);

    ExportControls &controls() const { return *m_controls; }
    const std::vector<QCheckBox *> &fieldBoxes() const { return m_boxes; }

protected:
    // The window with the fourth format "Excel" ("Mitglieder exportieren").
    TExportF(TDataModule1 &dm, const MemberColumns &columns, Prompts &prompts, bool withExcel, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    void build(bool withExcel);
    void onExportieren();

    TDataModule1 &m_dm;
    const MemberColumns &m_columns;
    Prompts &m_prompts;
    ExportControls *m_controls = nullptr;
    std::vector<QCheckBox *> m_boxes;
};
