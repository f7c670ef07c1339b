#pragma once

class Prompts;
class QPushButton;
class QString;
class QWidget;

// Opens "Gildora Pro - Handbuch.pdf" from the program's folder with the desktop;
// says so in German when the manual is not there.
void openManual(Prompts &prompts);

// The help button of a window: opens the manual, never the default button.
QPushButton *helpButton(Prompts &prompts, QWidget *parent, const QString &caption, const QString &toolTip);
