#!/usr/bin/env bash
# The default wex.ini's file commands end to end, in a detached tmux session
# on its own server socket, on a small fixture tree: mark by pattern, copy
# with the overwrite question answered both ways, move, rename, make a
# directory, delete a directory (refused, then given), run a command with
# its output captured, and the help window. Every step is checked in the
# file system, not only on the screen.
# Usage: file_ops_e2e.sh path/to/wex   (wex.ini is read from beside it)
set -u
wex=$(realpath "$1")
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
[[ -x $wex && -f $(dirname "$wex")/wex.ini ]] || { echo "FAIL no wex with wex.ini at $wex"; exit 1; }
export LC_ALL=C.UTF-8

socket="wex-ops-$$-$RANDOM"
T() { tmux -L "$socket" "$@"; }
work=$(mktemp -d)
trap 'T kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

# left: a.txt b.txt c.txt keep.md notes.md, gone/ and sub/ (small trees);
# right: older a.txt and b.txt.
L=$work/left R=$work/right
mkdir -p "$L/gone/deeper" "$L/sub/inner" "$R"
echo deep >"$L/sub/inner/deep.txt"
for f in a b c; do echo "new $f" >"$L/$f.txt"; done
echo keep >"$L/keep.md"
echo notes >"$L/notes.md"
echo x >"$L/gone/x.txt"
echo y >"$L/gone/deeper/y.txt"
echo "old a" >"$R/a.txt"
echo "old b" >"$R/b.txt"

source "$(dirname "$0")/checks.sh"
pane() { T capture-pane -p -t wex; }
shows() { pane | grep -c -F -- "$1"; }
# Keys typed while a command runs are thrown away: each waits for the last.
key() {
    T send-keys -t wex "$@"
    sleep 0.4
}
text() {
    T send-keys -t wex -l "$1"
    sleep 0.4
}
content() { if [[ -e $1 ]]; then cat "$1"; else echo missing; fi; }
marks() { pane | sed -n '3,20p' | cut -c1-40 | grep -c '^ @'; }
# Quick jump: "/" and the start of a name; Enter ends the jump.
jump() {
    key /
    text "$1"
    key Enter
}
# A read-line field: the prefilled text replaced by ours.
field() {
    key C-a
    key C-k
    text "$1"
    key Enter
}

cat >"$work/run" <<SCRIPT
cd '$L' && '$wex' '$L' '$R' 2>'$work/stderr'
echo "\$?" >'$work/status.new'
mv '$work/status.new' '$work/status'
exec sleep 600
SCRIPT
T -f /dev/null new-session -d -s wex -x 80 -y 24 "sh '$work/run'" || { echo "FAIL tmux did not start"; exit 1; }
T set-option -g remain-on-exit on >/dev/null
wait_for "pane | sed -n 2p | cut -c1-40 | sed 's/ *$//'" "$L" || { echo "FAIL wex did not start:"; pane; exit 1; }

# Mark by pattern: "+" marks, "-" unmarks, "*" inverts; ".." never.
key +
field "*.md"
check "+ *.md marks two" "2" "$(marks)"
check "the count is reported" "1" "$(shows '2 marked, 11 bytes')"
key -
field "keep*"
check "- keep* leaves one" "1" "$(marks)"
key '*'
field "*.md"
check "* *.md inverts to keep.md" "1" "$(pane | grep -c '^ @.*keep\.md')"
key u
check "u clears the marks" "0" "$(marks)"

# Copy two marked files: the first overwrite refused, the second accepted.
key +
field "[ab].txt"
check "[ab].txt marks two" "2" "$(marks)"
key F5
check "copy dialog names both" "1" "$(shows 'a.txt, b.txt')"
key Enter
wait_for "shows Overwrite" 1
check "asks before overwriting a.txt" "1" "$(shows "Overwrite $R/a.txt?")"
key n
wait_for "shows 'Overwrite $R/b.txt?'" 1
check "then asks for b.txt" "1" "$(shows "Overwrite $R/b.txt?")"
key y
wait_for "shows 'Copy: 1 done'" 1
check "copy summary" "1" "$(shows 'Copy: 1 done, 1 skipped, 0 failed')"
check "a.txt kept (answered no)" "old a" "$(content "$R/a.txt")"
check "b.txt replaced (answered yes)" "new b" "$(content "$R/b.txt")"
check "sources stay" "new a|new b" "$(content "$L/a.txt")|$(content "$L/b.txt")"
check "c.txt not copied" "missing" "$(content "$R/c.txt")"
check "the right panel lists the copy" "1" "$(pane | cut -c41-80 | grep -c 'b\.txt')"

# A directory is copied with everything in it; copied again, "N" (none)
# keeps every existing file.
jump sub
key F5
key Enter
wait_for "shows 'Copy: 1 done'" 1
check "sub/ copied whole" "deep" "$(content "$R/sub/inner/deep.txt")"
echo changed >"$R/sub/inner/deep.txt"
key F5
key Enter
wait_for "shows Overwrite" 1
key N
wait_for "shows 'Copy: 0 done, 1 skipped'" 1
check "N keeps the existing file" "changed" "$(content "$R/sub/inner/deep.txt")"

# Move the file under the cursor, through Esc 6 (as without function keys).
jump c
key Escape
key 6
check "move dialog" "1" "$(shows 'Move "c.txt" to:')"
key Enter
wait_for "shows 'Move: 1 done'" 1
check "c.txt moved" "missing|new c" "$(content "$L/c.txt")|$(content "$R/c.txt")"

# Rename: F6 with a new name typed in place of the other panel's path.
jump keep
key F6
field "renamed.md"
wait_for "shows 'Move: 1 done'" 1
check "keep.md renamed" "missing|keep" "$(content "$L/keep.md")|$(content "$L/renamed.md")"
check "nothing went right" "missing" "$(content "$R/renamed.md")"

# Make a directory.
key F7
field "new dir"
wait_for "shows 'Made new dir'" 1
check "directory made" "yes" "$([[ -d "$L/new dir" ]] && echo yes || echo no)"

# Delete gone/: refused in the field, refused at the directory question,
# then given.
jump gone
key F8
check "delete dialog" "1" "$(shows 'Delete "gone"?')"
key Enter
wait_for "shows 'Delete: cancelled.'" 1
check "Enter alone keeps gone/" "x" "$(content "$L/gone/x.txt")"
key F8
field y
wait_for "shows 'and everything in it?'" 1
key n
wait_for "shows 'Delete: 0 deleted, 1 skipped'" 1
check "no at the directory question keeps it" "y" "$(content "$L/gone/deeper/y.txt")"
key F8
field yes
wait_for "shows 'and everything in it?'" 1
key y
wait_for "shows 'Delete: 1 deleted'" 1
check "gone/ deleted" "no" "$([[ -e "$L/gone" ]] && echo yes || echo no)"
check "the rest stays" "new a|notes" "$(content "$L/a.txt")|$(content "$L/notes.md")"

# A command with its output captured into the message area; it runs in
# the panel's directory.
key :
field "echo made > 'it'\\''s.txt'; echo captured-output"
wait_for "shows captured-output" 1
check "output in the message area" "1" "$(pane | sed -n '22,23p' | grep -c captured-output)"
check "the command ran in the panel's directory" "made" "$(content "$L/it's.txt")"
check "the panel shows its file" "1" "$(shows "it's.txt")"

# Help: Esc 1 opens it, Space turns the page, any key (q here) closes it
# and does nothing else.
key Escape
key 1
wait_for "shows 'wex keys'" 1
check "help lists copy with its keys" "1" "$(shows 'F5, Esc 5, Alt-5')"
key Space
check "second page" "1" "$(shows 'Redraw the screen')"
key q
check "help closed" "0" "$(shows 'wex keys')"
check "q closing the help did not quit" "no" "$([[ -e $work/status ]] && echo yes || echo no)"
key F1
wait_for "shows 'wex keys'" 1
check "F1 opens it too" "1" "$(shows 'Make a directory')"
key Escape
check "Esc closes it" "0" "$(shows 'wex keys')"

# Esc 0 quits.
sleep 0.3
key Escape
key 0
wait_for "cat '$work/status' 2>/dev/null" 0
check "Esc 0 quits with status 0" "0" "$(cat "$work/status" 2>/dev/null)"
check "nothing on stderr but the banner" "wex.exe  build #322 (Tue Mar  5 16:55:37 UTC 1996)" "$(cat "$work/stderr")"

finish_checks
