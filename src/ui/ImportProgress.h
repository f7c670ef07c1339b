#pragma once

#include <functional>

class QProgressDialog;
class QWidget;

// The progress of an import with its "Abbrechen" button; it shows itself
// only when the import takes more than a moment.
class ImportProgress
{
public:
    explicit ImportProgress(QWidget *parent);
    ~ImportProgress();
    ImportProgress(const ImportProgress &) = delete;
    ImportProgress &operator=(const ImportProgress &) = delete;

    // For MemberImport::Options::progress: false once the user cancelled.
    std::function<bool(int, int)> callback();
    void finish();

private:
    QProgressDialog *m_dialog;
};
