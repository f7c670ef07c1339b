#!/bin/sh
# Builds the Debian package from this build tree into a scratch folder, unpacks
# it with dpkg -x and runs the unpacked gildora-cli: what a user installs starts.
# Usage: package_test.sh CPACK BUILD_DIR    (exit 77: dpkg tools missing, skipped)
set -eu
cpack=$1
build=$2

for tool in dpkg-deb dpkg; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool fehlt (Paket dpkg): Test übersprungen"
        exit 77
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FEHLER: $*" >&2
    exit 1
}

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack konnte das Paket nicht bauen"
fi
set -- "$scratch"/pkg/gildora_*.deb
[ -f "$1" ] || fail "kein gildora_*.deb in $scratch/pkg"
deb=$1

# the libraries the programs load and what Qt loads at run time
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libcurl4 libgsf-1-114 libfreexl1 \
    libmdb3 fonts-liberation adwaita-icon-theme; do
    printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" || fail "Depends ohne $package"
done

root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/gildora usr/bin/gildora-cli usr/share/applications/gildora.desktop \
    usr/share/icons/hicolor/scalable/apps/gildora.svg usr/share/metainfo/gildora.metainfo.xml \
    usr/share/man/man1/gildora.1.gz usr/share/man/man1/gildora-cli.1.gz usr/share/doc/gildora/copyright \
    usr/share/doc/gildora/changelog.gz; do
    [ -f "$root/$file" ] || fail "$file fehlt im Paket"
done

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch 2>/dev/null || true)
LD_LIBRARY_PATH="$root/usr/lib:$root/usr/lib/$multiarch${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export LD_LIBRARY_PATH
cli=$root/usr/bin/gildora-cli

"$cli" --help >"$scratch/help.txt" || fail "gildora-cli --help endete mit $?"
grep -q "gildora-cli table DATEI" "$scratch/help.txt" || fail "gildora-cli --help zeigt die Hilfe nicht"

# the core answers too: a missing file is a German error with exit status 1
status=0
"$cli" table "$scratch/fehlt.xml" 2>"$scratch/err.txt" >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "gildora-cli table auf fehlende Datei: Rückgabewert $status statt 1"
[ -s "$scratch/err.txt" ] || fail "gildora-cli table auf fehlende Datei: keine Meldung"

if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$root/usr/share/applications/gildora.desktop" || fail "Desktop-Datei ungültig"
else
    echo "desktop-file-validate fehlt (Paket desktop-file-utils): Desktop-Datei nicht geprüft"
fi
echo "Paket $(basename "$deb") geprüft"
