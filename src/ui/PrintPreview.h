#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class PrintJob;
class PrinterSetup;
class Prompts;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;

// A preview of one print job: one page at a time, paging, printing on the
// selected printer (into a PDF file the user names when no printer is
// installed) and saving the same pages as a PDF file. Each preview chooses
// its tool buttons; the page count is what the job says once a page is drawn.
class PrintPreview : public QDialog
{
    Q_OBJECT
public:
    enum class Button { Print, SavePdf, PrinterSetup, First, Previous, Next, Last, ZoomOut, ZoomIn, Orientation };
    // How the page is fitted to the window until the user zooms.
    enum class Fit { Width, WholePage };

    struct Tools
    {
        bool last = true;
        bool zoom = false;
        bool printerSetup = false;
        bool orientation = false; // "Hochformat/Querformat"
        Fit fit = Fit::Width;
    };

    // The job (and the printer, when given) must outlive the window. title
    // names the PDF document. Without a printer the system default is used.
    PrintPreview(PrintJob &job, Prompts &prompts, const QString &title, QWidget *parent = nullptr);
    PrintPreview(PrintJob &job, Prompts &prompts, const QString &title, const Tools &tools, PrinterSetup *printer,
                 QWidget *parent = nullptr);
    ~PrintPreview() override;

    int page() const { return m_page; }
    // The pages of the job as far as it knows them.
    int pageCount() const { return m_pageCount; }
    void showPage(int page);
    // The page as the window shows it, and its scale (window pixels per printer pixel).
    const QImage &pageImage() const { return m_image; }
    double scale() const { return m_scale; }

    // The tool buttons' actions; each tells buttonPressed first.
    void nextPage();
    void previousPage();
    bool print();
    bool saveAsPdf();
    void zoomIn();
    void zoomOut();
    void switchOrientation();
    void setupPrinter();

    // Told which tool button was pressed, before the button acts.
    std::function<void(Button)> buttonPressed;

protected:
    // Windows that build their job after this one is made show page 1 themselves.
    struct Deferred
    {
    };
    PrintPreview(PrintJob &job, Prompts &prompts, const QString &title, const Tools &tools, PrinterSetup *printer,
                 QWidget *parent, Deferred);
    void start();
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void press(Button b);
    void fit();
    void setScale(double scale);
    void updateControls();
    QString askPdfName();

    PrintJob &m_job;
    Prompts &m_prompts;
    QString m_title;
    Tools m_tools;
    std::unique_ptr<PrinterSetup> m_ownPrinter;
    PrinterSetup *m_printer;
    double m_scale = 0.15;
    bool m_fitted = true; // follows the window's size until zoomed
    int m_page = 1;
    int m_pageCount = 1;
    QImage m_image;

    QLabel *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_printerLabel = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QToolButton *m_orientation = nullptr;
    QTimer *m_refit = nullptr;
};
