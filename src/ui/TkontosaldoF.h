#pragma once

#include "bookkeeping/BalanceOverview.h"

#include <QDialog>

#include <vector>

class SettingsStore;

// "Kontosalden": the balance of every stock account, drawn anew at each showing.
class TkontosaldoF : public QDialog
{
    Q_OBJECT
public:
    explicit TkontosaldoF(SettingsStore &settings, QWidget *parent = nullptr);

    const std::vector<BalanceOverview::Text> &texts() const { return m_texts; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsStore &m_settings;
    std::vector<BalanceOverview::Text> m_texts;
};
