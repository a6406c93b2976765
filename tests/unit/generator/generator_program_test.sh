#!/usr/bin/env bash
# The generator program fails (and so fails the build) unless the page holds exactly one
# HOME = "..." assignment, and writes a table for a page that does.
#   generator_program_test.sh <lumeta_asset_generator>
set -euo pipefail
generator=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect_failure() {  # page text
  printf '%s' "$1" >"$work/page.html"
  if "$generator" "$work/page.html" https://example.test/app/ "$work/out.cpp" 2>"$work/err"; then
    echo "accepted: $1"; exit 1
  fi
  grep -q 'exactly one HOME' "$work/err" || { cat "$work/err"; exit 1; }
  [ ! -e "$work/out.cpp" ] || { echo "wrote a table for: $1"; exit 1; }
}

expect_failure '<!doctype html><script>fetch("x");</script>'
expect_failure '<script>const HOME = "a"; let HOME = "b";</script>'

printf '<!doctype html><script>const HOME = "https://old/";</script>' >"$work/page.html"
"$generator" "$work/page.html" http://127.0.0.1:9/app/ "$work/out.cpp" >/dev/null
grep -q '"/index.html", platform::PageBytes(kPage0)' "$work/out.cpp"
grep -q 'lumeta::asset_record()' "$work/out.cpp"
if "$generator" "$work/page.html" 'https://x/"' "$work/bad.cpp" 2>/dev/null; then
  echo "accepted a home with a quote"; exit 1
fi
echo ok
