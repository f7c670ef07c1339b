#pragma once

#include <QDialog>

#include <array>

class QLabel;
class TDataModule1;

// "Statistik": member counts, computed each time the window is shown.
class TStatistikF : public QDialog
{
    Q_OBJECT
public:
    explicit TStatistikF(TDataModule1 &dm, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDataModule1 &m_dm;
    std::array<QLabel *, 5> m_general{};
    std::array<QLabel *, 11> m_ages{};
};
