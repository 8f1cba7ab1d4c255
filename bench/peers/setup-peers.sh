#!/bin/sh
# Installs the programs compare.py sets beside ours; benchmark only, never needed to build or
# test. Usage: sh setup-peers.sh CACHE_FOLDER (DuckDB's node package goes into CACHE_FOLDER/node).
set -eu
cache=${1:?usage: setup-peers.sh CACHE_FOLDER}
apt-get install -y --no-install-recommends xlsx2csv gnumeric python3-xlrd python3-xlsxwriter \
    python3-xlwt
command -v npm > /dev/null || apt-get install -y --no-install-recommends nodejs npm
mkdir -p "$cache/node"
cd "$cache/node"
[ -f package.json ] || npm init -y > /dev/null
npm install --no-audit --no-fund @duckdb/node-api
