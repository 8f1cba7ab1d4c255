#!/bin/sh
# Installs the Debian 12 packages that building (and, with --test, testing) needs.
# Run as root; packages already present are left alone.
set -eu

build_packages="cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n
libgsf-1-dev libzip-dev libxlsxwriter-dev libexpat1-dev libutf8proc-dev libxml2-dev
fonts-liberation2 scdoc"
# Independent readers that the tests use to check saved workbooks. clang-format checks the layout.
# The package test makes the .deb (dpkg-dev for its Depends) and checks its desktop entry, its
# AppStream file and its manual pages.
test_packages="libgtest-dev python3 python3-xlrd python3-openpyxl python3-odf
desktop-file-utils clang-format dpkg-dev appstream man-db"

packages=$build_packages
if [ "${1:-}" = "--test" ]; then
    packages="$packages $test_packages"
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi
