#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The small pieces of bank arithmetic: ISO 7064 MOD 97-10, German IBANs from
// bank code and account number, and the acceptance checks of the SEPA run.

// Remainder modulo 97 of the number the text spells, each letter counting as
// its two digits ("A" = 10 ... "Z" = 35). Empty text gives 0. A character
// outside 0-9 and A-Z gives no result and the text
// "Modulo97PruefZiffer(<text>): invalid data" in *error.
std::optional<int> Modulo97PruefZiffer(QStringView text, QString *error = nullptr);

// "DE", two check digits, bank code, account number padded to ten digits.
// Empty when the account number is empty or holds a character the remainder
// cannot take (a blank, a lower-case letter).
QString BerechneIBAN(const QString &accountNumber, qint64 bankCode);

// 5 to 34 letters and digits (lower case accepted) whose remainder is 1; the
// country and its IBAN length are not checked.
bool ValidateIBAN(const QString &iban);
// Exactly 8 or 11 characters, whatever they are.
bool ValidateBIC(const QString &bic);
// Not empty.
bool ValidateName(const QString &name);
