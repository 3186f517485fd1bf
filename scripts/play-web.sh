#!/usr/bin/env bash
# Builds the browser version if needed and serves it on 127.0.0.1 (only this machine).
#   bash scripts/play-web.sh              # http://127.0.0.1:8765/
#   PORT=9000 bash scripts/play-web.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
site="$root/build/web/site"
# Builds when anything is missing or a source is newer than the page (ninja decides the rest).
if [[ ! -f "$site/beltdrop.wasm" || -n "$(find "$root/src" "$root/web" "$root/assets" "$root/cmake" \
      -newer "$site/beltdrop.wasm" -type f -print -quit)" ]]; then
  bash "$root/scripts/build-web.sh"
fi
port=${PORT:-8765}
echo "play-web: open http://127.0.0.1:$port/ (on a phone layout: ?ads=none, ?scene=match); Ctrl+C stops"
exec /usr/bin/python3 "$root/scripts/serve-web.py" --port "$port" --dir "$site"
