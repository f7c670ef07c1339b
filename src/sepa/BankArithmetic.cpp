/*
 * Computes ISO 7064 MOD 97-10 remainders over digit-and-letter text, builds German IBANs from a
 * bank code and an account number, and runs the acceptance checks for IBAN, BIC and name. In both
 * remainder routines a letter counts as its two-digit value, 10 to 35.
 */
#include "sepa/BankArithmetic.h"

namespace {

// Position in "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", or -1.
int alphabetValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<int> Modulo97PruefZiffer(QStringView text, QString *error)
{
    int remainder = 0;
    for (const QChar c : text) {
        int value = alphabetValue(c);
        if (value < 0) {
            if (error)
                *error = QStringLiteral("Modulo97PruefZiffer(%1): invalid data").arg(text);
            return std::nullopt;
        }
        // A letter is fed as two digits, tens digit first. For "B" = 11 this adds 1, then 1. The
        // remainder stays below 97, so remainder × 10 + 3 cannot overflow.
        if (value >= 10) {
            remainder = remainder * 10 + value / 10;
            value %= 10;
        }
        remainder = (remainder * 10 + value) % 97;
    }
    return remainder;
}

QString BerechneIBAN(const QString &accountNumber, qint64 bankCode)
{
    if (accountNumber.isEmpty())
        return {};
    const QString account = accountNumber.rightJustified(10, QLatin1Char('0'));
    const QString code = QString::number(bankCode);
    // "131400" spells "DE" as 13 14, followed by check digits 00. 98 minus the remainder gives the
    // check digits; a remainder of 96 becomes "02".
    const std::optional<int> rest = Modulo97PruefZiffer(QString(code + account + QStringLiteral("131400")));
    if (!rest)
        return {};
    return QStringLiteral("DE%1%2%3").arg(98 - *rest, 2, 10, QLatin1Char('0')).arg(code, account);
}

bool ValidateIBAN(const QString &iban)
{
    if (iban.size() < 5 || iban.size() > 34)
        return false;
    QString text;
    for (const QChar c : iban) {
        const char16_t u = c.unicode();
        // Only ASCII lower case is folded; any other character fails below.
        text += (u >= u'a' && u <= u'z') ? QChar(u - u'a' + u'A') : c;
    }
    // The country code and check digits move to the end before the remainder is taken.
    text = text.mid(4) + text.left(4);
    // Reducing digit by digit gives the same remainder as the nine-digit pieces.
    int remainder = 0;
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            remainder = (remainder * 10 + (u - u'0')) % 97;
        } else if (u >= u'A' && u <= u'Z') {
            const int value = u - u'A' + 10;
            // A letter value has two digits, so the remainder shifts by 100.
            remainder = (remainder * 100 + value) % 97;
        } else {
            return false;
        }
    }
    return remainder == 1;
}

bool ValidateBIC(const QString &bic)
{
    return bic.size() == 8 || bic.size() == 11;
}

bool ValidateName(const QString &name)
{
    return !name.isEmpty();
}
