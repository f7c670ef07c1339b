/*
 * Implements the user prompts with Qt's standard message boxes, file dialogs and desktop services.
 * Every dialog is parented to the application's active window and titled with the application's
 * display name, so it stays in front of whatever window asked. Cancelling a file or folder chooser
 * returns an empty string.
 */
#include "ui/QtPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {

QWidget *parentWindow()
{
    return QApplication::activeWindow();
}

QString title()
{
    return QApplication::applicationDisplayName();
}

} // namespace

void QtPrompts::information(const QString &text)
{
    QMessageBox::information(parentWindow(), title(), text);
}

void QtPrompts::error(const QString &text)
{
    QMessageBox::critical(parentWindow(), title(), text);
}

bool QtPrompts::confirm(const QString &text)
{
    // No is the default button, so pressing Enter without choosing declines.
    return QMessageBox::question(parentWindow(), title(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
        QMessageBox::Yes;
}

Prompts::Answer QtPrompts::question(const QString &text)
{
    // Here Yes is the default button, unlike confirm().
    const auto b = QMessageBox::question(parentWindow(), title(), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (b == QMessageBox::Yes)
        return Answer::Yes;
    if (b == QMessageBox::No)
        return Answer::No;
    // Cancel, and any other result from the box, becomes Answer::Cancel.
    return Answer::Cancel;
}

QString QtPrompts::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), caption, dir, filter);
}

QString QtPrompts::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parentWindow(), caption, dir, filter);
}

QString QtPrompts::folder(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parentWindow(), caption, dir);
}

bool QtPrompts::openWithDesktop(const QString &fileOrUrl)
{
    // Absolute paths are turned into file URLs, so a Windows path such as C:\x.pdf is not read as
    // a URL with scheme "c". Any other text, such as a web address, is parsed as a URL.
    const QUrl url = QFileInfo(fileOrUrl).isAbsolute() ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
    return QDesktopServices::openUrl(url);
}
