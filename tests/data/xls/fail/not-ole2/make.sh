#!/bin/sh
# A text file with the extension .xls. Run: sh make.sh
cd "$(dirname "$0")"
printf "Nr;Name\n1;Meier\n" > input.xls
