#pragma once

#include <QString>
#include <QtGlobal>

class SettingsStore;

// Balance and start value of every stock account, kept in the settings
// (subkeys Kontostand and Startwert) in ten-thousandths of a euro. Names are
// compared without regard to case, so "Kasse" and "kasse" share one balance.
// A missing or unreadable value counts as 0. Nothing is cached: every change
// reads, applies and writes at once.
class Balances
{
public:
    explicit Balances(SettingsStore &settings) : m_settings(settings) {}

    qint64 balance(const QString &account) const;
    bool setBalance(const QString &account, qint64 amount);
    qint64 startValue(const QString &account) const;
    bool setStartValue(const QString &account, qint64 amount);

    // Direction of a booking's effect: +1 for "E", -1 for "A", 0 for any other marker.
    static int sign(const QString &marker);
    // Saving a booking puts its effect on; editing or deleting it takes it off.
    bool putOn(const QString &account, const QString &marker, qint64 amount);
    bool takeOff(const QString &account, const QString &marker, qint64 amount);

    // sum += amount (sign +1) or sum -= amount (sign -1), unless the result
    // leaves the range of qint64; then sum stays and the result is false.
    static bool add(qint64 &sum, qint64 amount, int sign);

    // German, the reason of the last failed change.
    QString lastError() const { return m_lastError; }

private:
    bool change(const QString &account, qint64 amount, int sign);

    SettingsStore &m_settings;
    QString m_lastError;
};
