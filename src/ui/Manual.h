#pragma once

class Prompts;
class QPushButton;
class QString;
class QWidget;

// "Gildora Pro - Handbuch.pdf" of a program in programDir: beside it (the build
// folder), else in ../share/gildora (installed). Empty when neither is there.
QString findManual(const QString &programDir);

// Opens the manual of this program with the desktop; says so in German when
// it is not there.
void openManual(Prompts &prompts);

// The help button of a window: opens the manual, never the default button.
QPushButton *helpButton(Prompts &prompts, QWidget *parent, const QString &caption, const QString &toolTip);
