#pragma once

#include <QDialog>
#include <QImage>

class PrintJob;
class Prompts;
class QLabel;
class QScrollArea;
class QToolButton;

// "Druckvorschau" of one print job: one page at a time, paging, printing on
// the current printer (or into a PDF file when no printer is installed) and
// saving the same pages as a PDF file.
class PrintPreview : public QDialog
{
    Q_OBJECT
public:
    // The job must outlive the window. title names the PDF document.
    PrintPreview(PrintJob &job, Prompts &prompts, const QString &title, QWidget *parent = nullptr);

    int page() const { return m_page; }
    // The pages of the job; known once its last page has been drawn.
    int pageCount() const { return m_pageCount; }
    void showPage(int page);
    // The page as the window shows it.
    const QImage &pageImage() const { return m_image; }

    // Paging, printing and saving; the same as the tool buttons.
    void nextPage() { showPage(m_page + 1); }
    void previousPage() { showPage(m_page - 1); }
    bool print();
    bool saveAsPdf();

private:
    void countPages();
    void updateControls();
    QString askPdfName();

    PrintJob &m_job;
    Prompts &m_prompts;
    QString m_title;
    double m_scale;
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
};
