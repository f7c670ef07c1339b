/*
 * Lays out the balance overview as positioned texts: a name and a formatted balance on the same y
 * for each stock account, each account one line step lower.
 */
#include "bookkeeping/BalanceOverview.h"

#include "bookkeeping/BookingAccounts.h"
#include "core/Money.h"
#include "core/SettingsStore.h"

namespace BalanceOverview {

std::vector<Text> texts(const SettingsStore &settings)
{
    std::vector<Text> out;
    int y = kFirstY;
    for (const QString &name : BookingAccounts::load(settings, BookingAccounts::List::Stock)) {
        out.push_back({kNameX, y, name});
        out.push_back({kAmountX, y, Money::format(settings.readBalance(name))});
        // Three accounts give y = 50, 80 and 110.
        y += kLineStep;
    }
    return out;
}

} // namespace BalanceOverview
