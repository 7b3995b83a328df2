#!/usr/bin/env bash
# start_each_other.sh BIN: works the built programs with a mouse, from karvo to the assistant and back.
set -euo pipefail
bin=$1

HOME=$(mktemp -d)
export HOME XDG_RUNTIME_DIR=$HOME XDG_CONFIG_HOME=$HOME XDG_CACHE_HOME=$HOME SANE_CONFIG_DIR=$HOME
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 no_proxy='*'
trap 'kill $(jobs -p) 2>/dev/null || true; wait; rm -rf "$HOME"' EXIT

eventually() {
    local deadline=$((SECONDS + 120))
    until "$@"; do
        ((SECONDS < deadline)) || { echo "Never came true: $*" >&2 && exit 1; }
        sleep 0.1
    done
}
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
click() {
    local id
    id=$(window "$1") && xdotool mousemove --window "$id" "$2" "$3" click 1 2>/dev/null
}
settings_hold() { grep -qsa "$1" "$HOME/karvo-zfe/user.ini"; }

"$bin/stand_in" >"$HOME/variables" 2>"$HOME/arrived" &
eventually grep -q KARVO_STORAGE_REGION "$HOME/variables"
source "$HOME/variables"

"$bin/karvo" &
first=$!
eventually settings_hold "$HOME/OCR/"  # saved at the end of start-up
timeout 120 "$bin/karvo"               # a second start leaves the field to the first

ask_for_assistant() { click Ondrel 856 20 && click Ondrel 429 510 && sleep 0.5; ! kill -0 $first 2>/dev/null; }
eventually ask_for_assistant
wait $first

test_routes() { grep -q 'PUT test/libeay32.dll' "$HOME/arrived" || { click Tarnel 230 327 && sleep 0.5 && false; }; }
eventually test_routes
confirm_route() { click Tarnel 330 327; settings_hold "EndPoint=http://$KARVO_STORAGE_HOST"; }
eventually confirm_route

eventually window Ondrel
kill "$(xdotool getwindowpid "$(window Ondrel)")"
