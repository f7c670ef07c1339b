/*
 * Reads and writes stock account balances and start values through the settings store and applies
 * booking effects to them. putOn and takeOff turn a marker into a sign (takeOff negates it), and
 * change reads the balance, adds with an overflow check and writes it back. Every writing call
 * clears m_lastError first, so lastError describes only the latest failure.
 */
#include "bookkeeping/Balances.h"

#include "core/Money.h"
#include "core/SettingsStore.h"

qint64 Balances::balance(const QString &account) const
{
    return m_settings.readBalance(account);
}

bool Balances::setBalance(const QString &account, qint64 amount)
{
    m_lastError.clear();
    if (m_settings.writeBalance(account, amount))
        return true;
    m_lastError = m_settings.lastError();
    return false;
}

qint64 Balances::startValue(const QString &account) const
{
    return m_settings.readStartValue(account);
}

bool Balances::setStartValue(const QString &account, qint64 amount)
{
    m_lastError.clear();
    if (m_settings.writeStartValue(account, amount))
        return true;
    m_lastError = m_settings.lastError();
    return false;
}

int Balances::sign(const QString &marker)
{
    if (marker == u"E")
        return 1;
    if (marker == u"A")
        return -1;
    return 0;
}

bool Balances::add(qint64 &sum, qint64 amount, int sign)
{
    qint64 result = sum;
    // GCC/Clang builtins report overflow instead of wrapping; with sign 0, result stays sum.
    if (sign > 0 && __builtin_add_overflow(sum, amount, &result))
        return false;
    // With sum = min + 1 and amount 5 under sign -1, the subtraction overflows, sum stays and
    // false comes back.
    if (sign < 0 && __builtin_sub_overflow(sum, amount, &result))
        return false;
    sum = result;
    return true;
}

bool Balances::putOn(const QString &account, const QString &marker, qint64 amount)
{
    return change(account, amount, sign(marker));
}

bool Balances::takeOff(const QString &account, const QString &marker, qint64 amount)
{
    // Taking off "E" 100 subtracts 100; taking off "A" 100 adds it back.
    return change(account, amount, -sign(marker));
}

bool Balances::change(const QString &account, qint64 amount, int sign)
{
    m_lastError.clear();
    // an account without a name is no account: such a booking cannot be saved,
    // and taking an imported one off would only leave a nameless balance behind
    if (sign == 0 || amount == 0 || account.isEmpty())
        return true;
    qint64 sum = balance(account);
    if (!add(sum, amount, sign)) {
        m_lastError =
            QStringLiteral("Der Kontostand von „%1“ kann nicht um %2 geändert werden: Das Ergebnis wäre zu groß.")
                .arg(account, Money::format(amount));
        return false;
    }
    // A write failure leaves the settings store's message in m_lastError.
    return setBalance(account, sum);
}
