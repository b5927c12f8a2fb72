#!/usr/bin/env bash
# Checks the Debian package of Prisk3k (run by scripts/test.sh after the
# build in ./build and its tests):
#  - builds it (scripts/package.sh) and lists its control data and contents;
#  - runs lintian on it: no error, and no warning but those kept in
#    docs/DEVELOPING.md ("Lintian warnings kept", with their reasons);
#  - runs the programs of the extracted package: prisk3k-cli converts the
#    packaged sample points with the packaged sample grid, a single portion
#    and the mosaic folder, writing what the program of the build writes
#    from the source tree; prisk3k opens the conversion window on a packaged
#    grid; the packaged GIS module converts a CSV of the sample points;
#  - checks the manual pages (one section per subcommand the program lists,
#    no warning from man), the desktop entry, the MIME type of the grid
#    portion files and the bash completion of the package.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-package: $*" >&2
  exit 1
}

deb=$(scripts/package.sh | tail -1)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[[ $deb == "prisk3k_${version}_amd64.deb" ]] || fail "package $deb, project version $version"
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

listing=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/prisk3k /usr/bin/prisk3k-cli /usr/lib/prisk3k/modules/prisk3k-gis.so \
  /usr/share/prisk3k/grids/900001.GK1 /usr/share/prisk3k/grids/mosaico/ /usr/share/prisk3k/examples/esempio_conversione.txt \
  /usr/share/applications/prisk3k.desktop /usr/share/icons/hicolor/scalable/apps/prisk3k.svg \
  /usr/share/mime/packages/prisk3k.xml /usr/share/man/man1/prisk3k.1.gz /usr/share/man/man1/prisk3k-cli.1.gz \
  /usr/share/bash-completion/completions/prisk3k-cli /usr/share/doc/prisk3k/copyright /usr/share/doc/prisk3k/changelog.gz; do
  grep -qxF "$f" <<<"$listing" || fail "$f is not in $deb"
done

echo "== lintian"
# The warnings kept: the names in backquotes that open the items of the list
# under "#### Lintian warnings kept" in docs/DEVELOPING.md.
kept=$(sed -n '/^#### Lintian warnings kept/,/^#/p' docs/DEVELOPING.md | sed -n 's/^- `\([a-z0-9-]*\)`.*/\1/p')
status=0
report=$(lintian --fail-on error --display-info "$deb" 2>&1) || status=$?
report=$(grep -v '^running with root privileges' <<<"$report" || true)
[[ -n $report ]] && echo "$report"
[[ $status -eq 0 ]] || fail "lintian reports errors (or could not run)"
for tag in $(sed -n 's/^W: [^ ]* \([a-z0-9-]*\).*/\1/p' <<<"$report" | sort -u); do
  grep -qxF "$tag" <<<"$kept" || fail "lintian warning $tag is not among those kept in docs/DEVELOPING.md"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
share=$root/usr/share

echo "== the packaged prisk3k-cli"
[[ $("$bin/prisk3k-cli" --version) == "prisk3k-cli $version" ]] || fail "prisk3k-cli --version is not $version"
# The same run with the packaged program and data, and with the build's
# program on the source tree: the same results, byte for byte.
convert=(convert --from ETRF89 --from-coords plane --from-zone 2 --to ROMA40 --to-coords geo --heights)
LC_ALL=C "$bin/prisk3k-cli" "${convert[@]}" --grid "$share/prisk3k/grids/900001.GK1" \
  "$share/prisk3k/grids/punti_etrf89_utm33.txt" "$root/pacchetto.txt"
LC_ALL=C build/src/app/prisk3k-cli "${convert[@]}" --grid data/grids/900001.GK1 \
  data/grids/punti_etrf89_utm33.txt "$root/build.txt"
cmp "$root/pacchetto.txt" "$root/build.txt" || fail "the packaged prisk3k-cli converts otherwise"
head -n 6 "$root/pacchetto.txt"
point=(point --from ETRF89 --from-coords geo --to ROMA40 --to-coords geo)
LC_ALL=C "$bin/prisk3k-cli" "${point[@]}" --grid "$share/prisk3k/grids/mosaico" -- 41.53 12.27 \
  >"$root/punto_pacchetto.txt"
LC_ALL=C build/src/app/prisk3k-cli "${point[@]}" --grid data/grids/mosaico -- 41.53 12.27 >"$root/punto_build.txt"
cmp "$root/punto_pacchetto.txt" "$root/punto_build.txt" || fail "the packaged prisk3k-cli converts a point otherwise"
cat "$root/punto_pacchetto.txt"

echo "== the packaged GIS module"
# The sample points as a CSV with a header, converted into a GeoPackage and
# into a CSV by the packaged program, which must load the packaged module
# (lib/prisk3k/modules), not the build's; the CSV as the build's writes it.
awk 'BEGIN { print "punto,nord,est,quota" } $1 !~ /^[\047\/]/ && NF >= 4 { sub(/\r$/, "", $4); print $1 "," $2 "," $3 "," $4 }' \
  data/grids/punti_etrf89_utm33.txt >"$root/punti.csv"
gis=(convert --from ETRF89 --from-coords plane --from-zone 2 --to ROMA40 --to-coords plane --to-zone 2 --heights)
LC_ALL=C LD_DEBUG=files "$bin/prisk3k-cli" "${gis[@]}" --grid "$share/prisk3k/grids/900001.GK1" \
  "$root/punti.csv" "$root/punti.gpkg" 2>"$root/caricati.txt" >/dev/null
grep -qF "file=$bin/../lib/prisk3k/modules/prisk3k-gis.so " "$root/caricati.txt" ||
  fail "the packaged prisk3k-cli does not load the packaged GIS module"
[[ -s $root/punti.gpkg ]] || fail "the packaged prisk3k-cli writes no GeoPackage"
LC_ALL=C "$bin/prisk3k-cli" "${gis[@]}" --grid "$share/prisk3k/grids/900001.GK1" "$root/punti.csv" \
  "$root/gis_pacchetto.csv" >/dev/null
LC_ALL=C build/src/app/prisk3k-cli "${gis[@]}" --grid data/grids/900001.GK1 "$root/punti.csv" \
  "$root/gis_build.csv" >/dev/null
cmp "$root/gis_pacchetto.csv" "$root/gis_build.csv" || fail "the packaged GIS module converts otherwise"
head -n 3 "$root/gis_pacchetto.csv"

echo "== the packaged prisk3k"
[[ $(QT_QPA_PLATFORM=offscreen "$bin/prisk3k" --version) == "prisk3k $version" ]] || fail "prisk3k --version is not $version"
QT_QPA_PLATFORM=offscreen "$bin/prisk3k" --screenshot "$root/conversione.png" "$share/prisk3k/grids/900001.GK1" \
  2>/dev/null || fail "prisk3k did not open the packaged grid"
[[ -s $root/conversione.png ]] || fail "prisk3k saved no picture"

echo "== manual pages"
for page in "$share"/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
done
for page in prisk3k prisk3k-cli; do
  # The package's own data folder in FILES and EXAMPLES.
  zgrep -q '^\.I /usr/share/prisk3k/grids$' "$share/man/man1/$page.1.gz" ||
    fail "$page(1) does not name /usr/share/prisk3k/grids"
  ! zgrep -q '@PRISK_DATA_DIR@' "$share/man/man1/$page.1.gz" || fail "$page(1) kept @PRISK_DATA_DIR@"
done
for sub in $("$bin/prisk3k-cli" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p'); do
  zgrep -q "^\.SS $sub\$" "$share/man/man1/prisk3k-cli.1.gz" || fail "prisk3k-cli(1) has no section for $sub"
done

echo "== desktop entry, MIME type, icon"
desktop-file-validate "$share/applications/prisk3k.desktop"
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$share/mime/packages/prisk3k.xml")
grep -qx "MimeType=$type;" "$share/applications/prisk3k.desktop" || fail "the desktop entry does not open $type"
mkdir -p "$root/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$share/mime/packages/prisk3k.xml" "$root/mime/packages/"
XDG_DATA_DIRS="$root" update-mime-database "$root/mime"
for n in 1 2 3 4 5 6 7 8 9; do
  # globs2 lines "weight:type:pattern", with ":cs" only for a case-sensitive pattern.
  grep -qx "[0-9]*:$type:\*\.gk$n" "$root/mime/globs2" || fail "*.GK$n is not a $type"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/prisk3k.svg"

echo "== bash completion"
bash tests/app/completion_test.sh "$bin/prisk3k-cli" "$share/bash-completion/completions/prisk3k-cli"

echo "check-package: $deb passed"
