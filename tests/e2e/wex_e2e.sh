#!/usr/bin/env bash
# wex end to end with its default wex.ini, in a detached tmux session on its
# own server socket: start on a small tree, see both panels, move, enter and
# leave a directory, mark, show hidden files, sort, switch panels, quit with
# q and with F10, and find the terminal as it was.
# Usage: wex_e2e.sh path/to/wex   (wex.ini is read from beside it)
set -u
source "$(dirname "$0")/checks.sh"
wex_under_test "$1" with_init
# The tree: the left panel lists .. alpha/ beta/ big.txt small.txt (and
# .hidden once hidden files are shown).
tree=$work/tree
mkdir -p "$tree/alpha" "$tree/beta"
printf 'x' >"$tree/small.txt"
head -c 3000 /dev/zero >"$tree/big.txt"
touch "$tree/alpha/inner.txt" "$tree/.hidden"

pane() { T capture-pane -p -t wex "$@"; }
row() { pane | sed -n "$(($1 + 1))p"; }
left() { row "$1" | cut -c1-40 | sed 's/ *$//'; }
right() { row "$1" | cut -c41-80 | sed 's/ *$//'; }
format() { T display-message -p -t wex "$1"; }
# Where the left panel's cursor is: the row drawn with the colours swapped.
# A directory is light cyan on black, so its cursor row is black on light cyan.
cursor_on() { pane -e | grep -c $'\e\\[30m\e\\[106m.*'"$1"; }

# The shell records the terminal modes around wex and its exit status.
cat >"$work/run" <<SCRIPT
echo BEFORE-WEX
modes=\$(stty -g)
cd '$tree' && sh -c 'echo \$\$ >"$work/pid"; exec "\$0" 2>"$work/stderr"' '$wex'
status=\$?
if [ "\$(stty -g)" = "\$modes" ]; then modes=kept; else modes=changed; fi
echo "\$status \$modes" >'$work/status.new'
mv '$work/status.new' '$work/status'
exec sleep 600
SCRIPT
start_wex() {
    rm -f "$work/status" "$work/pid"
    T respawn-pane -k -t wex "TERM=tmux-256color sh '$work/run'"
    wait_for "left 1" "$tree" || { echo "FAIL wex did not show its panels:"; pane; exit 1; }
    wait_for "cat '$work/pid' 2>/dev/null | wc -l" 1 || exit 1
}

T -f /dev/null new-session -d -s wex -x 80 -y 24 "sleep 600" || { echo "FAIL tmux did not start"; exit 1; }
T set-option -g remain-on-exit on >/dev/null
start_wex

# Both panels, with the directories first and the hidden file left out.
check "left panel path" "$tree" "$(left 1)"
check "right panel path" "$tree" "$(right 1)"
check "left panel lists the tree" "../ alpha/ beta/ big.txt small.txt" \
    "$(for y in 2 3 4 5 6; do left $y | awk '{print $NF}'; done | xargs)"
check "right panel lists the same" "alpha/" "$(right 3 | awk '{print $NF}')"
check "no hidden file" "0" "$(pane | grep -c '\.hidden')"
check "cursor starts on alpha" "1" "$(cursor_on 'alpha/')"
check "alternate screen in use" "1" "$(format '#{alternate_on}')"

# Down and into beta, then back up: the cursor comes back to beta.
key Down
check_soon "down moves the cursor" "1" "cursor_on 'beta/'"
key Enter
check_soon "Enter opens beta" "$tree/beta" "left 1"
check "the right panel stays" "$tree" "$(right 1)"
key BSpace
check_soon "Backspace goes up" "$tree" "left 1"
check_soon "cursor back on beta" "1" "cursor_on 'beta/'"

# Space marks and moves on; Ins marks too.
key Space
check_soon "beta marked" "@" "left 4 | awk '{print \$1}'"
key IC
check_soon "big.txt marked" "@" "left 5 | awk '{print \$1}'"
check_soon "two marks" "2" "pane | grep -c @"

# "." shows the hidden file, reading the panel again, and hides it again.
key .
check_soon "hidden file shown" "1" "pane | grep -c '\.hidden'"
key .
check_soon "hidden file hidden again" "0" "pane | grep -c '\.hidden'"

# s then l: by length, the one-byte file first after .. and the
# directories; s then n: by name again.
key s l
check_soon "sorted by length" "small.txt" "left 5 | awk '{print \$NF}'"
key s n
check_soon "sorted by name" "../" "left 2 | awk '{print \$NF}'"

# Tab: the right panel is the active one now.
key Tab Enter
check_soon "Enter acts on the right panel" "$tree/alpha" "right 1"
check "the left panel stays" "$tree" "$(left 1)"
check "right panel lists alpha" "inner.txt" "$(right 3 | awk '{print $NF}')"

# q ends wex; the terminal is as it was.
key q
check "q: exit status and terminal modes" "0 kept" "$(exit_status)"
check_soon "q: alternate screen left" "0" "format '#{alternate_on}'"
check_soon "q: the screen before wex is back" "1" "pane | grep -c BEFORE-WEX"
check "no stray messages on stderr" "$banner" "$(cat -v "$work/stderr")"

# F10 ends it too.
start_wex
key F10
check "F10: exit status and terminal modes" "0 kept" "$(exit_status)"
check_soon "F10: alternate screen left" "0" "format '#{alternate_on}'"

finish_checks
