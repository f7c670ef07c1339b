#pragma once

#include <QDialog>

#include <functional>

class Prompts;
class QAction;
class QActionGroup;
class QComboBox;
class QListWidget;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class IndentRuler;

// The letter editor: a small word processor that writes letters as RTF files,
// prints them, and offers member fields as placeholders for form letters.
class TTextNeuF : public QDialog
{
    Q_OBJECT
public:
    explicit TTextNeuF(Prompts &prompts, QWidget *parent = nullptr);
    ~TTextNeuF() override;

    // "Ersten Brief drucken" / "Alle Briefe drucken": the form-letter dialog
    // for this letter; set once that dialog exists.
    std::function<void(const QTextDocument &letter, bool onlyFirst)> printFormLetters;

    QTextEdit *editor() const { return m_edit; }
    QTextDocument *document() const;
    // "ohne Namen" or the file's full path.
    QString documentName() const { return m_name; }
    bool isModified() const;

    // The menu commands. A false return: cancelled or failed (then said so).
    void fileNew();
    bool fileOpen();
    bool fileSave();
    bool fileSaveAs();
    void filePrint();
    bool openFile(const QString &path);
    bool saveFile(const QString &path);
    void insertField(const QString &field);
    void firstLetter();
    void allLetters();

    // Closing with unsaved changes asks first; Cancel keeps the editor open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus(QLayout *layout);
    void buildToolBar(QLayout *layout);
    // Yes saves, No goes on, Cancel (or a failed save) stops.
    bool askToSave();
    void startEmpty();
    void setDocumentName(const QString &name);
    void mergeFormat(const QTextCharFormat &format);
    void showCharFormat(const QTextCharFormat &format);
    void showBlockFormat();
    void setAlignment(Qt::Alignment alignment);
    void setIndents(double first, double left, double right);

    Prompts &m_prompts;
    QString m_name;
    QTextEdit *m_edit = nullptr;
    IndentRuler *m_ruler = nullptr;
    QListWidget *m_fields = nullptr;
    QComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_left = nullptr;
    QAction *m_center = nullptr;
    QAction *m_right = nullptr;
    QAction *m_wrap = nullptr;
    bool m_updating = false;
};
