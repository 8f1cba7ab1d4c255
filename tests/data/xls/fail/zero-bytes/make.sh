#!/bin/sh
# An empty file with the extension .xls. Run: sh make.sh
cd "$(dirname "$0")"
: > input.xls
