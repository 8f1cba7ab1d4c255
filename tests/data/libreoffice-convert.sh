#!/bin/sh
# Converts one spreadsheet with LibreOffice Calc (headless) for the golden cases. Standard input
# holds the <office:automatic-styles> and <office:body> of a flat OpenDocument spreadsheet; this
# script puts the document element with its namespaces around them. Each further argument is
# "extension|export filter|target file": sh libreoffice-convert.sh "xls|MS Excel 97|case/input.xls"
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
    cat <<'HEAD'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
HEAD
    cat
    echo '</office:document>'
} > "$work/source.fods"
for target in "$@"; do
    ext=${target%%|*}
    rest=${target#*|}
    filter=${rest%|*}
    soffice --headless -env:UserInstallation="file://$work/profile" \
        --convert-to "$ext:$filter" --outdir "$work" "$work/source.fods" >/dev/null
    cp "$work/source.$ext" "${rest#*|}"
done
