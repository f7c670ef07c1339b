#pragma once

#include <QString>

#include <QStringList>

#include <optional>

class Prompts;
class TDataModule1;
class Table;

// The rules of the contribution-class table. Members name their class in
// `Betrag`, so they follow a class that is renamed and lose a class that is
// deleted, whichever way the class record is saved or deleted.
class ContributionClasses
{
public:
    struct MemberUpdate
    {
        int changed = 0;
        int failed = 0;
        QString error; // German, the first failure
    };

    ContributionClasses(TDataModule1 &dm, Prompts &prompts);
    ~ContributionClasses();
    ContributionClasses(const ContributionClasses &) = delete;
    ContributionClasses &operator=(const ContributionClasses &) = delete;

    // The class names, each once, in case-insensitive order.
    static QStringList names(const Table &classes);
    // The amount of the class of that exact name (the first one so named);
    // none when there is no such class or it has no amount.
    static std::optional<qint64> amountOf(const Table &classes, const QString &name);

    // Installs the record handlers on the class table; the destructor removes them.
    void attach();
    void detach();

    // Every member whose class is `from` (ignoring case) gets `to`; an empty
    // `to` leaves them without class. Each through edit and post, so the
    // member rules apply; each exactly once, whatever order or filter the
    // table had. Afterwards the table is unfiltered, in its old order, on the
    // record that was current. An empty `from` means "no class" and matches
    // nobody.
    static MemberUpdate moveMembers(Table &members, const QString &from, const QString &to);
    static MemberUpdate clearMembers(Table &members, const QString &name)
    {
        return moveMembers(members, name, QString());
    }

private:
    bool beforePost(Table &t);
    void afterPost(Table &t);
    bool beforeDelete(Table &t);
    // Switches filtering off, staying on the member that was current.
    static void unfilterMembers(Table &members);
    bool membersReady();
    void report(const MemberUpdate &update);

    TDataModule1 &m_dm;
    Prompts &m_prompts;
    bool m_attached = false;
    bool m_editPending = false; // an existing class is being saved
    bool m_renamePending = false;
    QString m_oldName;
    QString m_newName;
};
