#!/usr/bin/env bash
# Archive panels end to end: wex with its default wex.ini in a tmux pane.
# Enter on a ZIP archive enters it, Enter on a member directory shows its
# members, a key bound to copy-file of get-name-on-cursor gets the
# extracted member, Backspace goes back up and out of the archive, and the
# temporary directory is gone once the archive is left and at exit.
# Usage: archive_tmux.sh [path/to/wex]   (default: the newest build*/wex)
set -u
here=$(cd "$(dirname "$0")" && pwd)
wex=${1:-$(ls -t "$here"/../../build*/wex 2>/dev/null | head -n 1)}
[[ -x "$wex" ]] || { echo "no wex executable found: build it, or name it"; exit 1; }
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
command -v zip >/dev/null 2>&1 || { echo "zip is not installed: skipped"; exit 77; }
export LC_ALL=C.UTF-8

socket="wex-archive-$$-$RANDOM"
T() { tmux -L "$socket" "$@"; }
work=$(mktemp -d)
trap 'T kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"
pane() { T capture-pane -p -t wex; }
wait_for() {  # text: waits up to 10 s for it on the pane
    for _ in $(seq 1 200); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    echo "FAIL timed out waiting for [$1]; the pane shows:"
    pane
    failures=$((failures + 1))
    return 1
}
# wex drops keys typed while a command runs: one key at a time, each after
# the screen has settled.
key() {
    sleep 0.3
    T send-keys -t wex "$1"
}
wait_gone() {  # text: waits up to 10 s for it to leave the pane
    for _ in $(seq 1 200); do
        pane | grep -qF -- "$1" || return 0
        sleep 0.05
    done
    echo "FAIL timed out waiting for [$1] to go; the pane shows:"
    pane
    failures=$((failures + 1))
    return 1
}
temp_dirs() { find "$work/tmp" -mindepth 1 -maxdepth 1 -name '#wex*' | wc -l; }

# The archive alone in its directory, so that the cursor of a new panel
# (the entry after "..") is on it.
mkdir -p "$work/src/lib" "$work/src/lib2" "$work/arc" "$work/tmp"
echo 'int a;' >"$work/src/lib/a.c"
echo 'int b;' >"$work/src/lib/b.c"
echo 'int c;' >"$work/src/lib2/c.c"
(cd "$work/src" && zip -qr "$work/arc/t.zip" lib lib2)
cat >"$work/keys.lsp" <<EOF
(global-set-key nil "x" '(copy-file (get-name-on-cursor) "$work/copied"))
EOF

T new-session -d -s wex -x 100 -y 30 \
    "cd '$work' && TMPDIR='$work/tmp' TERM=tmux-256color '$wex' -f '$work/keys.lsp' '$work/arc' '$work/arc'; sleep 30"
wait_for "t.zip" || exit 1

key Enter
wait_for "$work/arc/t.zip" && wait_for "lib2/"
check "one temporary directory while inside" 1 "$(temp_dirs)"

key Down   # from ".." to lib
key Enter
wait_for "$work/arc/t.zip/lib" && wait_for "b.c"
key Down   # to a.c
key x
for _ in $(seq 1 100); do [[ -e "$work/copied" ]] && break; sleep 0.05; done
check "the member under the cursor is extracted" "int a;" "$(cat "$work/copied" 2>/dev/null)"

key BSpace
wait_for "lib2/"
check "Backspace inside keeps the same temporary directory" 1 "$(temp_dirs)"

key BSpace
wait_gone "lib2/"
check "leaving the archive removes its temporary directory" 0 "$(temp_dirs)"

# Enter again and quit from inside: the temporary directory goes at exit.
key Enter
wait_for "lib2/"
check "entered again" 1 "$(temp_dirs)"
key q
for _ in $(seq 1 100); do [[ "$(temp_dirs)" == 0 ]] && break; sleep 0.05; done
check "quitting inside the archive removes its temporary directory" 0 "$(temp_dirs)"

finish_checks
