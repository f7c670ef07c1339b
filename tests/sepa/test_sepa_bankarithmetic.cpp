// IBAN arithmetic and the acceptance checks of the SEPA run.
#include "sepa/BankArithmetic.h"

#include <gtest/gtest.h>

TEST(BerechneIBAN, BuildsGermanIbansWithTwoDigitCheckDigits)
{
    struct Case
    {
        const char *account;
        qint64 bankCode;
        const char *iban;
    } cases[] = {
        {"532013000", 37040044, "DE89370400440532013000"},
        {"1000004", 37040044, "DE07370400440001000004"}, // check digits below 10 keep their zero
        {"1000047", 37040044, "DE10370400440001000047"}, // exactly 10
        {"0532013000", 37040044, "DE89370400440532013000"}, // already ten digits
        {"123456789012", 37040044,
         "DE34370400441234567890"
         "12"}, // twelve digits: neither padded nor cut
        {"", 37040044, ""},
        {"532 13000", 37040044, ""}, // a blank
        {"53201300a", 37040044, ""}, // a lower-case letter
        {"53201300ä", 37040044, ""},
    };
    // The account is padded with leading zeros to ten digits and follows 'DE', the two check
    // digits and the bank code, so 532013000 and 0532013000 give the same IBAN. A blank or
    // non-digit, including lower case and umlauts, gives an empty string, as does an empty
    // account.
    for (const Case &c : cases)
        EXPECT_EQ(BerechneIBAN(QString::fromUtf8(c.account), c.bankCode), QString::fromUtf8(c.iban)) << c.account;
}

TEST(BerechneIBAN, EveryIbanItBuildsPassesTheCheck)
{
    // Accounts of one to ten digits pad to ten, so every IBAN here is 22 characters: 'DE', 2 check
    // digits, 8 of bank code and 10 of account.
    for (qint64 code : {10000000LL, 37040044LL, 50010517LL, 76026000LL})
        for (const char *account : {"1", "42", "9999999999", "0000000001", "123456"}) {
            const QString iban = BerechneIBAN(QString::fromLatin1(account), code);
            EXPECT_TRUE(ValidateIBAN(iban)) << iban.toStdString();
            EXPECT_EQ(iban.size(), 22);
        }
}

TEST(Modulo97PruefZiffer, RemainderOfDigitsAndLettersAndItsRefusal)
{
    // An empty string is a valid input with remainder 0, unlike the refusals below.
    EXPECT_EQ(Modulo97PruefZiffer(u""), 0);
    EXPECT_EQ(Modulo97PruefZiffer(u"97"), 0);
    EXPECT_EQ(Modulo97PruefZiffer(u"98"), 1);
    EXPECT_EQ(Modulo97PruefZiffer(u"A"), 10); // "10"
    // Letters count as two digits, A as 10 up to Z as 35, so 'Z9' reads as 359, and 359 mod 97 is
    // 68.
    EXPECT_EQ(Modulo97PruefZiffer(u"Z9"), 359 % 97); // "359"
    // These are the bank code and account of DE89 followed by 'DE' as 1314 and '00'; the remainder
    // is 9, and 98 - 9 gives the check digits 89.
    EXPECT_EQ(Modulo97PruefZiffer(u"370400440532013000131400"), 9); // 98 - 89

    // Lower case, blanks, umlauts and signs give nullopt and name the input in the error, although
    // ValidateIBAN below accepts lower case.
    for (const char16_t *text : {u"DE89a", u"12 34", u"Ä1", u"-1"}) {
        QString error;
        EXPECT_FALSE(Modulo97PruefZiffer(QStringView(text), &error).has_value());
        EXPECT_EQ(error, QStringLiteral("Modulo97PruefZiffer(%1): invalid data").arg(QStringView(text)));
    }
}

TEST(ValidateIBAN, AcceptsTheRemainderOneOnlyFromFiveToThirtyFourLettersAndDigits)
{
    struct Case
    {
        const char *iban;
        bool valid;
    } cases[] = {
        {"DE89370400440532013000", true},
        {"de89370400440532013000", true},
        {"De89370400440532013000", true},
        {"DE89 3704 0044 0532 0130 00", false},
        {"DE88370400440532013000", false},
        {"GB82WEST12345698765432", true},
        {"DE89", false}, // 4 characters
        {"DE8937040044053201300012345678901", false}, // 33, wrong remainder
        {"DE89370400440532013000ÄÖ", false},
        {"DE89370400440532013000-", false},
        {"", false},
        {"00000", false},
        {"DE417", true}, // 5 characters
        {"DE87123456789012345678901234567890", true}, // 34
        {"DE341234567890123456789012345678901", false}, // 35, though its remainder is 1
    };
    // The first four characters move to the end and the remainder must be 1. 'DE417' becomes '7' +
    // '1314' + '41' = 7131441, and 7131441 mod 97 is 1. The length must be 5 to 34, so the
    // 35-character case fails despite its remainder, and '00000' gives remainder 0.
    for (const Case &c : cases)
        EXPECT_EQ(ValidateIBAN(QString::fromUtf8(c.iban)), c.valid) << c.iban;
}

TEST(ValidateBIC, OnlyTheLengthCounts)
{
    // Only lengths 8 and 11 pass, and the content is not looked at, so blanks, lower case and
    // digits are accepted.
    for (const char *bic : {"COBADEFF", "COBADEFFXXX", "           ", "cobadeff", "12345678"})
        EXPECT_TRUE(ValidateBIC(QString::fromLatin1(bic))) << bic;
    for (const char *bic : {"", "COBADEF", "COBADEFFX", "COBADEFFXX", "COBADEFFXXXX"})
        EXPECT_FALSE(ValidateBIC(QString::fromLatin1(bic))) << bic;
}

TEST(ValidateName, RejectsOnlyEmptyText)
{
    // Any non-empty text is a valid name, even a single blank.
    EXPECT_FALSE(ValidateName(QString()));
    EXPECT_TRUE(ValidateName(QStringLiteral(" ")));
    EXPECT_TRUE(ValidateName(QStringLiteral("Müller & Söhne")));
}
