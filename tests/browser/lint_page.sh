#!/bin/sh
# Checks the script of the coverage report's page with ESLint (Debian's
# package 'eslint'), by the rules of src/coverage/page/eslint.json.
#   lint_page.sh PAGE_FOLDER
# Where ESLint is not installed it says so and exits 77 (a skip for ctest).
set -eu
page=$1
if ! command -v eslint >/dev/null 2>&1; then
  echo "SKIPPED: the page script's lint needs ESLint (Debian package 'eslint'), which is not installed"
  exit 77
fi
# Debian's ESLint finds its modules in /usr/share/nodejs, which a Node.js
# from elsewhere does not search by itself. It is run from the page's folder:
# it refuses a file outside the folder it runs in.
cd "$page"
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} \
  eslint --no-eslintrc -c eslint.json -f unix ./*.js
echo "ESLint: no problem in $page/*.js"
