#!/usr/bin/env bash
# Makes the pictures of the windows that the README shows, docs/pictures/
# NAME.png, with the program itself (prisk3k --screenshot FILE --window NAME)
# on Qt's offscreen platform: no display needed. Builds the program first.
# The conversion window is shown with the sample grid 900001.GK1 loaded.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target prisk3k >/dev/null
program=build/src/app/prisk3k
out=docs/pictures
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen

shoot() {  # NAME [ARGUMENTS...]
  local name=$1
  shift
  "$program" --screenshot "$out/$name.png" --window "$name" "$@" 2>/dev/null
  test -s "$out/$name.png"
  echo "$out/$name.png"
}

shoot avvio
shoot Prisk3k data/grids/900001.GK1
for name in ca_spaz Ap_spaz ca_piane Ap_piane Infofrm \
  es_prisk_as es_prisk_ex es_ca_spaz_as es_ca_spaz_ex es_ap_spaz_as es_ap_spaz_ex \
  es_ca_piane_as es_ca_piane_ex es_ap_piane_as es_ap_piane_ex; do
  shoot "$name"
done
