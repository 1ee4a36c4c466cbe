#!/usr/bin/env bash
# Runs the SDP checker peer (npm package "sdpoker", through sdpcheck.js) on every SDP file that the
# st2110 tests generated. The findings that the card's own SDP form calls for
# are listed, each with its reason, in the accepted-findings file; any other
# finding fails the test. Skips (exit 77) when node or npm is missing, or when
# the checker is not installed yet and the npm registry cannot be reached.
#
#   sdpcheck.sh PACKAGE_JSON PEERS_DIR SDP_DIR ACCEPTED_FILE
set -u
package_json=$1
peers_dir=$2
sdp_dir=$3
accepted_file=$4

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v node >/dev/null 2>&1 || skip "node is not installed (scripts/install-deps.sh installs it)"
command -v npm >/dev/null 2>&1 || skip "npm is not installed (scripts/install-deps.sh installs it)"

# Installed into the build tree, again only when the pinned list changed.
tool=$peers_dir/node_modules/.bin/sdpoker
mkdir -p "$peers_dir" || fail "cannot make $peers_dir"
if [ ! -x "$tool" ] || ! cmp -s "$package_json" "$peers_dir/package.json"; then
  cp "$package_json" "$peers_dir/package.json" || fail "cannot copy $package_json"
  lock=$(dirname "$package_json")/package-lock.json
  npm_command=install
  if [ -f "$lock" ]; then
    cp "$lock" "$peers_dir/" || fail "cannot copy $lock"
    npm_command=ci
  fi
  npm_options=(--no-audit --no-fund --loglevel=error --fetch-retries=1 --fetch-timeout=30000)
  if ! (cd "$peers_dir" && npm "$npm_command" "${npm_options[@]}") >"$peers_dir/npm.log" 2>&1; then
    rm -f "$peers_dir/package.json"  # so the next run tries again
    if ! npm ping --fetch-retries=0 --fetch-timeout=15000 >/dev/null 2>&1; then
      skip "the npm registry cannot be reached; npm $npm_command said: $(tail -n 3 "$peers_dir/npm.log" | tr '\n' ' ')"
    fi
    cat "$peers_dir/npm.log"
    fail "npm $npm_command in $peers_dir failed with the registry reachable"
  fi
  [ -x "$tool" ] || fail "npm $npm_command did not install sdpoker"
fi

# Accepted findings: "FILE-PATTERN<TAB>TEXT"; TEXT is a part of the finding.
patterns=()
texts=()
while IFS=$'\t' read -r pattern text; do
  case "$pattern" in '' | '#'*) continue ;; esac
  [ -n "$text" ] || fail "$accepted_file: no finding text after '$pattern'"
  patterns+=("$pattern")
  texts+=("$text")
done <"$accepted_file"

shopt -s nullglob
files=("$sdp_dir"/*.sdp)
[ ${#files[@]} -gt 0 ] || fail "no SDP files in $sdp_dir: the st2110 tests write them"

unexpected=0
accepted=0
matched=()
output=$(node "$(dirname "$0")/sdpcheck.js" "$peers_dir/node_modules" "${files[@]}") ||
  fail "sdpoker could not check the files (exit $?)"
while IFS=$'\t' read -r name finding; do
  [ -n "$name" ] || continue
  known=0
  for i in "${!patterns[@]}"; do
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    if [[ "$name" == ${patterns[$i]} && "$finding" == *"${texts[$i]}"* ]]; then
      known=1
      matched[$i]=1
      break
    fi
  done
  if [ $known -eq 1 ]; then
    accepted=$((accepted + 1))
    echo "accepted  $name: $finding"
  else
    unexpected=$((unexpected + 1))
    echo "FINDING   $name: $finding"
  fi
done <<<"$output"
checked=${#files[@]}

echo "$checked SDP files checked: $accepted accepted findings, $unexpected other findings"
[ $unexpected -eq 0 ] || fail "sdpoker found what the card's SDP form does not call for"
# An accepted finding that no longer comes up is stale, or the checker did not really run.
for i in "${!patterns[@]}"; do
  [ -n "${matched[$i]:-}" ] || fail "$accepted_file: '${patterns[$i]}' '${texts[$i]}' was not reported"
done
