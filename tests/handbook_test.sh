#!/bin/sh
# The built handbook: a PDF whose chapters each begin a page, in order, and
# which holds every picture its source shows.
# Usage: handbook_test.sh HANDBUCH.pdf [Handbuch.html]    (exit 77: poppler-utils missing, skipped)
set -eu
pdf=$1
html=${2:-}
for tool in pdfinfo pdftotext pdfimages; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool fehlt (Paket poppler-utils): Test übersprungen"
        exit 77
    fi
done
[ -s "$pdf" ] || { echo "FEHLER: $pdf fehlt" >&2; exit 1; }
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
title=$(pdfinfo "$pdf" | sed -n 's/^Title: *//p')
[ "$title" = "Gildora Pro - Handbuch" ] || { echo "FEHLER: Titel '$title'" >&2; exit 1; }

chapters="Installation
Der erste Start
Mitglieder
Beiträge
Buchungen und Kassenbuch
SEPA-Lastschrift
Drucken: Listen und Etiketten
Briefe und Spendenquittungen
Export und Import
E-Mail-Newsletter
Datensicherung
Das Kommandozeilenwerkzeug gildora-cli"

# the first line of every page after the title page
starts=$(
    page=2
    while [ "$page" -le "$pages" ]; do
        pdftotext -enc UTF-8 -f "$page" -l "$page" "$pdf" - | grep -m1 -v '^[[:space:]]*$' || true
        page=$((page + 1))
    done
)
expected=$(printf '%s\n' "$chapters" | awk '{ print NR ". " $0 }')
found=$(printf '%s\n' "$starts" | grep -E '^[0-9]+\. ' || true)
if [ "$found" != "$expected" ]; then
    echo "FEHLER: Kapitelanfänge der Seiten (erwartet/gefunden):" >&2
    printf '%s\n---\n%s\n' "$expected" "$found" >&2
    exit 1
fi

# every <img> of the source is an image in the PDF (counted once however many pages
# it touches; alpha masks are not counted)
images=$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" { print $11 }' | sort -u | wc -l)
wanted=1
if [ -n "$html" ]; then
    wanted=$(grep -o '<img ' "$html" | wc -l)
    [ "$wanted" -gt 0 ] || { echo "FEHLER: $html zeigt kein Bild" >&2; exit 1; }
fi
if [ "$images" -lt "$wanted" ]; then
    echo "FEHLER: $images Bilder im PDF, $wanted im Handbuch" >&2
    exit 1
fi
# a picture the page end cuts shows on two pages
cut=$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" { print $11 }' | sort | uniq -d)
if [ -n "$cut" ]; then
    echo "FEHLER: Bilder über zwei Seiten (Objekte $(echo $cut))" >&2
    exit 1
fi
echo "$pages Seiten, jedes der $(printf '%s\n' "$expected" | wc -l) Kapitel beginnt eine Seite, $images Bilder"
