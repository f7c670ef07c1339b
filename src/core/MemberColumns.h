#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// The 29 member columns and 8 booking columns with their titles. The titles
// double as the captions of the fields everywhere (choosers, export title
// lines, print headings), so there is one shared instance per run.
class MemberColumns
{
public:
    static constexpr int kCount = 29;
    static constexpr int kFirstFree = 23; // Sonstiges1..4 are columns 23 to 26
    static constexpr qint32 kAllVisible = (1 << kCount) - 1;

    MemberColumns();

    // Field names of the member columns, in column order.
    static const QStringList &fields();
    static QStringList defaultTitles();
    static const QStringList &bookingFields();
    static const QStringList &bookingTitles();

    const QStringList &titles() const { return m_titles; }
    QString title(int column) const { return m_titles.value(column); }
    // Column of the first title equal to text, -1 when none.
    int indexOfTitle(const QString &text) const { return int(m_titles.indexOf(text)); }

    // Reads S1..S4, fills empty ones with "Sonstiges n", stores all four back
    // and puts them into the titles. Returns the four labels.
    QStringList SonstigesFelderSetzen(SettingsStore &settings);
    void setLabels(const QStringList &labels);
    QStringList labels() const { return m_titles.mid(kFirstFree, 4); }

    static bool visible(qint32 mask, int column) { return (mask >> column) & 1; }

    // The visible-column mask in force (settings value SpaltenMitglieder,
    // read at start and stored when the main window closes).
    qint32 mask() const { return m_mask; }
    void setMask(qint32 mask) { m_mask = mask; }

private:
    QStringList m_titles;
    qint32 m_mask = kAllVisible;
};
