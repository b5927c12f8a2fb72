#!/usr/bin/env bash
# The bash completion of prisk3k-cli, driven as bash-completion drives it:
# each case sets the words of a command line being typed, calls the
# completion function and compares the candidates it offers.
#
#   completion_test.sh PROGRAM COMPLETION_SCRIPT
#
# PROGRAM is run as "prisk3k-cli" (a link in a scratch PATH); the cases run
# in a scratch folder holding a few files and folders. Exit status 77 (the
# test is skipped) without bash-completion.
set -uo pipefail
program=$(realpath "$1")
script=$(realpath "$2")
if [[ ! -r /usr/share/bash-completion/bash_completion ]]; then
  echo "bash-completion is not installed"
  exit 77
fi
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$script"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/lavoro/griglie" "$scratch/lavoro/uscite"
ln -s "$program" "$scratch/bin/prisk3k-cli"
PATH="$scratch/bin:$PATH"
touch "$scratch/lavoro/punti.txt" "$scratch/lavoro/griglie/900001.GK1" "$scratch/lavoro/griglie/F900.gk1"
cd "$scratch/lavoro" || exit 1

failures=0
# check exact|contains "COMMAND LINE" "CANDIDATE..."
# The line is split into words as readline does (blanks, and "=" as a word
# of its own); a line ending in a blank completes a new, empty word.
check() {
  local mode=$1 line=$2 expected=$3
  local spaced=${line//=/ = }
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$spaced"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _prisk3k_cli prisk3k-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
  got=${got% }
  local want
  want=$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ')
  want=${want% }
  if [[ $mode == exact ]]; then
    [[ $got == "$want" ]] && return
  else
    local w missing=""
    for w in $expected; do
      grep -qxF -- "$w" < <(printf '%s\n' "${COMPREPLY[@]}") || missing+=" $w"
    done
    [[ -z $missing ]] && return
  fi
  echo "FAIL ($mode): '$line'"
  echo "  offered:  $got"
  echo "  expected: $want"
  failures=$((failures + 1))
}

# Subcommands, then options and their values as the help texts list them.
check contains "prisk3k-cli " "convert point spatial-estimate spatial-apply plane-estimate plane-apply grid-export --help --version"
check exact "prisk3k-cli pl" "plane-apply plane-estimate"
check exact "prisk3k-cli spatial-e" "spatial-estimate"
check contains "prisk3k-cli convert --" "--from --to --from-coords --to-coords --from-zone --to-zone --grid --heights --threads --kind --decimal-separator --help"
check exact "prisk3k-cli convert --he" "--heights --help"
check exact "prisk3k-cli convert --from " "ROMA40 ED50 ETRF89 ETRF2000"
check exact "prisk3k-cli point --grid griglie --to ETRF2" "ETRF2000"
check exact "prisk3k-cli convert --from-coords " "geo plane"
check exact "prisk3k-cli point --to-coords p" "plane"
check contains "prisk3k-cli convert --kind " "ascii excel"
check contains "prisk3k-cli spatial-apply --kind=" "ascii excel"
check exact "prisk3k-cli plane-apply --kind=ex" "excel"
check exact "prisk3k-cli plane-estimate --decimal-separator " ", ."
check contains "prisk3k-cli spatial-estimate --from " "Bessel_1841 Hayford WGS84 GRS80"
# A candidate as the shell must read it back: the apostrophe escaped.
check exact "prisk3k-cli spatial-estimate --to Def" "Definito_dall\\'utente"
# File names: after an option that takes a path, and for the data files.
check exact "prisk3k-cli convert --grid griglie/" "griglie/900001.GK1 griglie/F900.gk1"
check exact "prisk3k-cli convert --grid=griglie/F" "griglie/F900.gk1"
check exact "prisk3k-cli convert --heights pu" "punti.txt"
check exact "prisk3k-cli convert --from ROMA40 --to ED50 punti.txt u" "uscite"
check exact "prisk3k-cli grid-export --grid griglie u" "uscite"
# No option after "--", no candidate for an unknown subcommand.
check exact "prisk3k-cli convert -- pu" "punti.txt"
check exact "prisk3k-cli nessuno --f" ""

if [[ $failures -ne 0 ]]; then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "completion: every case passed"
