#!/bin/sh
# input.xls is made together with the .ods and .xls/.xlsx cases of the same name.
exec sh "$(dirname "$0")/../../ods/libreoffice-value-kinds/make.sh"
