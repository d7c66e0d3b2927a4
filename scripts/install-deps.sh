#!/usr/bin/env bash
# Installs the missing Debian packages of a set (one name a line in
# scripts/packages/*.txt, # starts a comment). Run as root.
#   install-deps.sh run   what the program needs to be built and run (run.txt)
#   install-deps.sh test  that and what the tests, benchmarks and fuzzers
#                         need (every list); the default
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
case "${1:-test}" in
  run) lists=("$here/packages/run.txt") ;;
  test) lists=("$here"/packages/*.txt) ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}; run this as root to install them." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
