#pragma once

#include <QDialog>

// "Über dieses Programm...": version and third-party notices.
class TAboutF : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutF(QWidget *parent = nullptr);
    static QString noticesText();
};
