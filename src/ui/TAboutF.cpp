/*
 * Builds the dialog about the program: a heading with its name and the version it was built with,
 * a read-only browser with the third-party notices, and a single OK button that accepts. The
 * notices come from the static noticesText, so other code can take the same text without building
 * the dialog.
 */
#include "ui/TAboutF.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

TAboutF::TAboutF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutF"));
    setWindowTitle(QStringLiteral("Über dieses Programm..."));
    // The version is a macro expanded at compile time. QStringLiteral needs a string literal, so
    // the macro must expand to one or this line does not compile.
    auto *title = new QLabel(QStringLiteral("<h2>Gildora 2022 Profi</h2><p>Der professionelle Vereinsmanager</p>"
                                            "<p>Version %1</p>")
                                 .arg(QStringLiteral(GILDORA_VERSION)),
                             this);
    title->setObjectName(QStringLiteral("LVersion"));
    auto *notices = new QTextBrowser(this);
    notices->setObjectName(QStringLiteral("Hinweise"));
    notices->setOpenExternalLinks(true);
    // setPlainText shows the notices verbatim: no markup in them is interpreted, and the
    // paragraphs are the ones split by the blank lines in the string.
    notices->setPlainText(noticesText());
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BOK"));
    // Only the accepted signal is wired. Closing the window any other way goes through QDialog's
    // own reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Hinweise zu Fremdbestandteilen:"), this));
    layout->addWidget(notices);
    layout->addWidget(buttons);
    resize(520, 420);
}

// Static and free of widget state, it returns one fixed German text. Each notice is a paragraph
// separated by two newlines, and the compiler joins the adjacent string literals into one.
QString TAboutF::noticesText()
{
    return QStringLiteral(
        "Postleitzahlen-Daten: © GeoNames (https://www.geonames.org/), lizenziert unter CC BY 4.0 "
        "(https://creativecommons.org/licenses/by/4.0/). Konvertiert von zauberware (postal-codes-json-xml-csv). "
        "Geändert: auf die Spalten PLZ und Ort reduziert, Großkunden-/Organisationseinträge entfernt, "
        "Duplikate entfernt, sortiert.\n\n"
        "Bankleitzahlen: Quelle: Deutsche Bundesbank (Bankleitzahlendatei, Stand September 2025), unverändert.\n\n"
        "Qt 6 (https://www.qt.io/), lizenziert unter der GNU Lesser General Public License, Version 3."
        "\n\n"
        "libgsf (https://gitlab.gnome.org/GNOME/libgsf) und GLib (https://gitlab.gnome.org/GNOME/glib) für "
        "Excel-Dateien, lizenziert unter der GNU Lesser General Public License, Version 2.1."

        "\n\nlibcurl (https://curl.se/), © Daniel Stenberg und Mitwirkende, lizenziert unter der curl-Lizenz "
        "(MIT-artig); mit OpenSSL (https://www.openssl.org/), lizenziert unter der Apache License 2.0."

        "\n\nFreeXL (https://www.gaia-gis.it/fossil/freexl/), Lesen von Excel-Arbeitsmappen, lizenziert unter der "
        "Mozilla Public License 1.1 (wahlweise GNU GPL 2.0 oder GNU LGPL 2.1)."
        "\n\nmdbtools (https://github.com/mdbtools/mdbtools), Lesen von Access-Datenbanken, lizenziert unter der "
        "GNU Lesser General Public License, Version 2 oder später."
        "\n\nSymbole: Adwaita-Symbolthema des GNOME-Projekts (https://gitlab.gnome.org/GNOME/adwaita-icon-theme, "
        "Debian-Paket adwaita-icon-theme), unverändert, lizenziert wahlweise unter der GNU Lesser General Public "
        "License, Version 3, oder Creative Commons Attribution-Share Alike 3.0 "
        "(https://creativecommons.org/licenses/by-sa/3.0/). Die „Hand“ ist im Programm selbst gezeichnet."
        "\n\nLiberation-Schriften (Liberation Sans, Liberation Sans Narrow, Liberation Serif; "
        "https://github.com/liberationfonts, Debian-Paket fonts-liberation) für Druck und PDF, © Red Hat, Inc.; "
        "Version 1 lizenziert unter der GNU General Public License, Version 2, mit der Ausnahme für Dokumente, "
        "in die die Schrift eingebettet ist; Version 2 unter der SIL Open Font License 1.1.");
}
