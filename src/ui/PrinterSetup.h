#pragma once

#include <QString>

#include <functional>
#include <memory>

class PrintJob;
class QPrinter;
class QWidget;

// The printer a print window prints on: the system default when the window
// opens, another one after "Ändern" or the printer-setup button. Set up for
// 600 dpi and the whole page; without any installed printer it writes PDF.
class PrinterSetup
{
public:
    PrinterSetup();
    ~PrinterSetup();

    void selectDefault();
    QPrinter &printer() { return *m_printer; }
    // "Drucker: " and the name, or that PDF output is used.
    QString label() const;
    // The system's printer dialog; true when the user chose a printer.
    bool change(QWidget *parent);
    // The page of the selected printer for a job's layout.
    void applyPage(PrintJob &job) const;

    // Stands in for the system's dialog (tests); returns whether a printer was chosen.
    std::function<bool(QPrinter &, QWidget *)> dialog;

private:
    std::unique_ptr<QPrinter> m_printer;
};
