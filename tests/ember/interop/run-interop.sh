#!/usr/bin/env bash
# Installs the outside consumer's npm packages into the build tree (once) and
# runs the consumer against the provider harness over loopback.
# Usage: run-interop.sh PACKAGE_JSON NPM_DIR PROVIDER CONSUMER_JS
# Exits 77 (skipped) without Node.js and npm, or when the npm registry
# cannot be reached.
set -uo pipefail
package_json=$1
npm_dir=$2
provider=$3
consumer=$4
skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v node >/dev/null 2>&1 || skip "node is not installed (scripts/install-deps.sh installs it)"
command -v npm >/dev/null 2>&1 || skip "npm is not installed (scripts/install-deps.sh installs it)"

mkdir -p "$npm_dir"
installed() {
  node -e '
    const want = require(process.argv[1]).dependencies["node-emberplus"];
    let have = "";
    try { have = require(process.argv[2] + "/node_modules/node-emberplus/package.json").version; } catch (e) {}
    process.exit(have === want ? 0 : 1);' "$package_json" "$npm_dir"
}
# One install at a time in the shared folder.
(
  flock 9
  installed && exit 0
  cp "$package_json" "$npm_dir/package.json"
  (cd "$npm_dir" && timeout 300 npm install --no-audit --no-fund) && exit 0
  timeout 60 npm ping >/dev/null 2>&1 || exit 77
  exit 1
) 9>"$npm_dir/.install-lock"
case $? in
  0) ;;
  77) skip "the npm registry cannot be reached" ;;
  *) echo "npm install in $npm_dir failed"; exit 1 ;;
esac

log=$(mktemp)
coproc PROVIDER { exec "$provider" 2>"$log"; }
provider_pid=$PROVIDER_PID
stop_provider() {
  kill "$provider_pid" 2>/dev/null
  wait "$provider_pid" 2>/dev/null
  echo "--- provider log"
  cat "$log"
  rm -f "$log"
}
trap stop_provider EXIT
if ! read -r -t 30 -u "${PROVIDER[0]}" line; then
  echo "the provider did not start"
  exit 1
fi
port=${line##* }
NODE_PATH="$npm_dir/node_modules" node "$consumer" 127.0.0.1 "$port"
