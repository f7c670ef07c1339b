#pragma once

#include <QDialog>

#include <functional>

class DataGrid;
class MemberColumns;
class Prompts;
class QComboBox;
class QLabel;
class QPushButton;
class SettingsStore;
class TDataModule1;

// "Beitragssäumige anzeigen": the members who have not paid a chosen period,
// as a filter on the member table while the window is open.
class TBeitragssaumF : public QDialog
{
    Q_OBJECT
public:
    // The payment mode comes from the settings; the window opens on this
    // year and the month or quarter today falls in.
    TBeitragssaumF(TDataModule1 &dm, SettingsStore &settings, MemberColumns &columns, Prompts &prompts,
                   QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // Export and print of the members shown; the buttons are enabled once set.
    void setExport(std::function<void()> f);
    void setPrint(std::function<void()> f);
    void buildList();

protected:
    void showEvent(QShowEvent *event) override;

public:
    void done(int result) override;

private:
    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    MemberColumns &m_columns;
    Prompts &m_prompts;
    bool m_filling = false;
    std::function<void()> m_export;
    std::function<void()> m_print;

    QComboBox *m_year = nullptr;
    QComboBox *m_period = nullptr;
    QLabel *m_periodLabel = nullptr;
    QPushButton *m_bExport = nullptr;
    QPushButton *m_bPrint = nullptr;
    DataGrid *m_grid = nullptr;
};
