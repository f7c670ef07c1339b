#pragma once

#include "printing/Labels.h"

#include <QDialog>

#include <array>
#include <memory>

class PrinterSetup;
class Prompts;
class QCheckBox;
class QLabel;
class QSpinBox;
class SettingsStore;
class TDataModule1;

// "Etikettendruck": the address parts, labels per page and printer of the
// address labels of every member the member table shows, in its order.
class TEtikettendruckF : public QDialog
{
    Q_OBJECT
public:
    TEtikettendruckF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);
    ~TEtikettendruckF() override;

    Labels::Fields fields() const;
    int rows() const;
    int columns() const;
    PrinterSetup &printer() { return *m_printer; }

    // Closing stores the rows and columns per page.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onVorschau();

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    std::unique_ptr<PrinterSetup> m_printer;
    std::array<QCheckBox *, 8> m_boxes{};
    QSpinBox *m_rows = nullptr;
    QSpinBox *m_columns = nullptr;
    QLabel *m_printerLabel = nullptr;
};
