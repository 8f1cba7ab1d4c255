#!/bin/sh
# Installs the build into a scratch folder and checks that a desktop finds the program there: the
# three programs, a valid desktop entry that opens spreadsheet files, and the icon at its sizes.
#   installs-desktop-program.sh BUILD_FOLDER
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null

for program in pairsheet pairsheet-match pairsheet-server; do
    test -x "$root/usr/bin/$program" || { echo "fehlt: bin/$program"; exit 1; }
done
entry="$root/usr/share/applications/pairsheet.desktop"
desktop-file-validate "$entry"
for line in "Exec=pairsheet %f" "Icon=pairsheet" "Categories=Office;Spreadsheet;" \
    "Comment=Zwei Tabellen zeilenweise abgleichen und das Ergebnis als Arbeitsmappe speichern"; do
    grep -qxF "$line" "$entry" || { echo "fehlt in $entry: $line"; exit 1; }
done
for type in application/vnd.ms-excel \
    application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
    application/vnd.oasis.opendocument.spreadsheet text/csv; do
    grep -q "^MimeType=.*$type;" "$entry" || { echo "fehlt in MimeType: $type"; exit 1; }
done
for size in 16 24 32 48; do
    icon="$root/usr/share/icons/hicolor/${size}x$size/apps/pairsheet.png"
    # The PNG signature, then the header chunk with width and height.
    python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
sys.exit(data[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", data[16:24]) != (int(sys.argv[2]),) * 2)' \
        "$icon" "$size" || { echo "kein Bild von $size Punkten: $icon"; exit 1; }
done
echo "ok"
