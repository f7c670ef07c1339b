#pragma once

#include <QDialog>

#include <vector>

class ExportControls;
class Prompts;
class QCheckBox;
class TDataModule1;

// "Buchungsdaten exportieren": the bookings of the booking table's current
// view as CSV, TXT, HTML or workbook. The choices last while the program runs.
class TBuchungsexportF : public QDialog
{
    Q_OBJECT
public:
    TBuchungsexportF(TDataModule1 &dm, Prompts &prompts, QWidget *parent = nullptr);

    ExportControls &controls() const { return *m_controls; }
    const std::vector<QCheckBox *> &fieldBoxes() const { return m_boxes; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onExportieren();

    TDataModule1 &m_dm;
    Prompts &m_prompts;
    ExportControls *m_controls = nullptr;
    std::vector<QCheckBox *> m_boxes;
};
