#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class Prompts;
class SettingsStore;
class TDataModule1;
class Table;

namespace Recompute {

inline const QString kDoneMessage = QStringLiteral("Die Kontosalden wurden aktualisiert");

struct AccountBalance
{
    QString account; // as first listed
    qint64 balance = 0;
};

// Balances from scratch: each distinct listed stock account (names compared
// without case) starts at its start value; every stored booking on it, whatever
// the view shows, adds its amount when its marker is "E" and subtracts it
// otherwise. Bookings on accounts that are not listed count nowhere. False with
// a German message when a sum leaves the range of money.
bool computeBalances(const Table &bookings, const SettingsStore &settings, std::vector<AccountBalance> *out,
                     QString *error);

// "Salden neu berechnen": finishes a pending booking edit (like walking the
// table would), switches the booking filter off, computes and stores all
// balances and shows the outcome through prompts.
bool SaldenNeu(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts);

} // namespace Recompute
