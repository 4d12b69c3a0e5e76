#!/usr/bin/env bash
# Daily comfort end to end, in tmux, with the default wex.ini: the screen
# follows resizes (also under a dialog), the status line tells the cursor
# entry's whole name, size and date, sizes keep their unit up to
# tebibytes and dates their year, prompts edit like a shell's (typing
# replaces, Ctrl-U, Tab, history across runs), g and Enter refuse what
# cannot be read, the quick jump takes Japanese characters whole, five
# Downs in one write move five rows, every order keeps ".." first, a long
# output scrolls in a window, Esc shows while pending, Ctrl-Z stops wex in
# an interactive shell and fg brings it back, and a C locale shows names
# outside ASCII. Every step waits for the screen, never a fixed time.
# Usage: comfort_tmux.sh path/to/wex   (wex.ini is read from beside it)
set -u
source "$(dirname "$0")/checks.sh"
wex_under_test "$1" with_init
chmod 755 "$work"
# The shell and wex may still be writing as the server goes: removal is
# tried until they are gone.
cleanup() {
    T kill-server >/dev/null 2>&1
    for _ in 1 2 3 4 5; do
        chmod -R u+rwx "$work" 2>/dev/null
        rm -rf "$work" 2>/dev/null && return
        sleep 0.2
    done
}
trap cleanup EXIT

pane() { T capture-pane -p -t wex "$@"; }
row() { pane | sed -n "$(($1 + 1))p" | sed 's/ *$//'; }
expect() { check_soon "$1" "$3" "$2"; }  # name command expected
shows() { pane | grep -cF -- "$1"; }
keys() { T send-keys -t wex "$@"; }

# The tree, in name order: .. #x/ alpha/ beta/, then the files.
tree=$work/tree
long="long name of a file that the panel row cannot hold whole.txt"
mkdir -p "$tree/#x" "$tree/alpha" "$tree/beta"
printf 'twenty bytes of text' >"$tree/beta/b-first.txt"
printf 'z' >"$tree/beta/z-last.txt"
head -c 3000 /dev/zero >"$tree/big.txt"
printf x >"$tree/small.txt"
truncate -s 5000000000 "$tree/five-gb.bin"
truncate -s 10G "$tree/ten-gib.bin"
truncate -s 1T "$tree/one-tib.bin"
touch -d '1975-06-15 12:00:00' "$tree/old-1975.txt"
touch "$tree/$long" "$tree/ディレクトリ.txt" "$tree/日本.txt"
ln -s big.txt "$tree/link"
ln -s nowhere "$tree/dangling"
state=$work/state

# wex in the pane, as a new user would start it.
start_wex() {  # [locale]
    T respawn-pane -k -t wex "cd '$tree' && env LC_ALL=${1:-C.UTF-8} XDG_STATE_HOME='$state' TERM=tmux-256color '$wex' 2>'$work/stderr'; echo \$? >'$work/status'; exec sleep 600"
    wait_for "row 1 | cut -c1-40 | sed 's/ *$//'" "$tree" || { echo "FAIL wex did not start:"; pane; exit 1; }
}
quit_wex() {
    rm -f "$work/status"
    keys q
    wait_for "cat '$work/status' 2>/dev/null" 0
}
status_name() { row 19; }
status_facts() { row 20; }
jump() { keys / "$1" Enter; }

T -f /dev/null new-session -d -s wex -x 80 -y 24 "sleep 600" || { echo "FAIL tmux did not start"; exit 1; }
T set-option -g remain-on-exit on >/dev/null
start_wex

# Sizes with their unit, dates with their year, ".." first.
check "the list starts with .. and the directories" "../ #x/ alpha/ beta/" "$(for y in 2 3 4 5; do row $y | cut -c1-40 | awk '{print $NF}'; done | xargs)"
check "5 GB" "1" "$(pane | grep -c '4\.656G .*five-gb\.bin')"
check "10 GiB" "1" "$(pane | grep -c '10\.00G .*ten-gib\.bin')"
check "1 TiB" "1" "$(pane | grep -c '1\.000T .*one-tib\.bin')"
check "1975 with its day" "1" "$(pane | grep -c 'Jun 15  1975 old-1975\.txt')"
check "a cut name carries a mark" "1" "$(row 2 | cut -c41-80 >/dev/null; pane | cut -c1-40 | grep -c 'long name of~')"

# The status line: the whole name, the exact size, the time to the second.
jump long
expect "status line: the whole long name" "status_name" "$long"
jump five
expect "status line: 5 GB with its unit and time" "status_facts | cut -c1-8" "4.656G  "
jump old
expect "status line: the full date and time" "status_facts | grep -c '1975-06-15 12:00:00'" "1"
jump lin
expect "status line: where a link points" "status_name" "link -> big.txt"

# Marked totals beyond 32 bits.
keys +
wait_for "shows 'Mark the entries'" 1
keys '*.bin' Enter
expect "three marked files of 1 TiB and more" "shows '3 marked, 1.014T (1,115,249,046,016 bytes)'" "1"
keys u

# Five Downs in one write move five rows.
keys Home
expect "Home" "status_name" "../"
T send-keys -t wex -H 1b 4f 42 1b 4f 42 1b 4f 42 1b 4f 42 1b 4f 42
expect "five Downs in one write: five rows" "status_name" "dangling -> nowhere"

# Quick jump with Japanese names: characters whole.
jump ディ
expect "/ディ lands on ディレクトリ.txt" "status_name" "ディレクトリ.txt"
jump 日
expect "/日 lands on 日本.txt" "status_name" "日本.txt"

# Every order: .. first, the directories next; the order stays with the panel.
for order in t l e; do
    keys s "$order"
    expect "order $order: .. first, then the directories" \
        "for y in 2 3 4 5; do row \$y | cut -c1-40 | awk '{print \$NF}'; done | grep -c '/\$'" "4"
    check "order $order: .. first" "../" "$(row 2 | cut -c1-40 | awk '{print $NF}')"
done
keys s l
keys r
expect "reversed: .. still first" "row 2 | cut -c1-40 | awk '{print \$NF}'" "../"
keys r
jump beta
keys Enter
expect "the order goes with the panel into beta" "row 3 | cut -c1-40 | awk '{print \$NF}'" "z-last.txt"
keys BSpace
keys s n
expect "by name again" "row 3 | cut -c1-40 | awk '{print \$NF}'" "#x/"

# g: typing replaces the offered path; what cannot be listed is refused.
keys g
wait_for "shows 'Go to the directory:'" 1
keys "$tree/alpha"
expect "typing replaced the offered path" "shows '$tree/alpha'" "1"
check "... and did not add to it" "0" "$(shows "$tree$tree")"
keys Enter
expect "g went to alpha" "row 1 | cut -c1-40 | sed 's/ *$//'" "$tree/alpha"
keys g
wait_for "shows 'Go to the directory:'" 1
keys End C-u
expect "Ctrl-U cleared to the start" "pane | grep -A2 'Go to the directory:' | sed -n 3p | sed 's/ *$//'" ""
keys "$tree/be" Tab
expect "Tab completed the path" "shows '$tree/beta/'" "1"
keys C-u "$tree/b" Tab
expect "Tab listed the choices" "pane | grep -c 'beta/ *big.txt'" "1"
keys C-u /nonexistent Enter
expect "g to a missing path says why" "shows 'Cannot go to /nonexistent: No such file or directory'" "1"
check "and the panel stays" "$tree/alpha" "$(row 1 | cut -c1-40 | sed 's/ *$//')"
keys g
wait_for "shows 'Go to the directory:'" 1
keys "$tree/big.txt" Enter
expect "g to a file says why" "shows 'Cannot go to $tree/big.txt: Not a directory'" "1"
keys g
wait_for "shows 'Go to the directory:'" 1
keys "$tree" Enter
expect "back in the tree" "row 1 | cut -c1-40 | sed 's/ *$//'" "$tree"

# F3 on a dangling link says why.
jump dang
keys F3
expect "a file that cannot be read says why" "shows 'Cannot open dangling: No such file or directory'" "1"

# A pending Esc shows, then lapses.
keys Escape
expect "Esc shows while it waits" "pane | grep -c '^Esc-'" "1"
expect "and lapses after a second" "pane | grep -c '^Esc-'" "0"

# A long output in a window that scrolls.
keys :
wait_for "shows 'Run in'" 1
keys "seq 1 40" Enter
expect "the output of 40 lines in a window" "shows 'lines 1-18 of 40'" "1"
keys PgDn
expect "that scrolls" "shows 'lines 19-36 of 40'" "1"
keys q
expect "and closes" "shows 'of 40'" "0"

# Resized both ways while a dialog waits.
keys g
wait_for "shows 'Go to the directory:'" 1
T resize-window -t wex -x 60 -y 20
expect "60x20: the right panel moves" "row 1 | cut -c31-60 | sed 's/ *$//'" "$tree"
check "60x20: the dialog is still there" "1" "$(shows 'Go to the directory:')"
check "60x20: the key bar fits" "1" "$(row 19 | grep -c '\.\.\.$')"
T resize-window -t wex -x 100 -y 30
expect "100x30: the right panel moves" "row 1 | cut -c51-100 | sed 's/ *$//'" "$tree"
check "100x30: the dialog is still there" "1" "$(shows 'Go to the directory:')"
keys typed-after-resizes
expect "the field still takes keys" "shows 'typed-after-resizes'" "1"
keys Escape
expect "the dialog goes" "shows 'Go to the directory:'" "0"
jump five
expect "100 columns: the status line has room for every byte" "shows '4.656G  (5,000,000,000 bytes)  '" "1"
T resize-window -t wex -x 80 -y 24
expect "back to 80x24" "row 1 | cut -c41-80 | sed 's/ *$//'" "$tree"
keys C-l
expect "Ctrl-L lays it out again" "row 1 | cut -c41-80 | sed 's/ *$//'" "$tree"

# History across runs: the path g took in the run before.
quit_wex
check "q: exit status" "0" "$(cat "$work/status")"
start_wex
keys g
wait_for "shows 'Go to the directory:'" 1
keys Up Up
expect "history: Up recalls the run before's paths" "shows '$tree/big.txt'" "1"
keys Escape
# (q typed in the same read as Esc would be taken for Alt-q)
wait_for "shows 'Go to the directory:'" 0
quit_wex

# A C locale shows names outside ASCII as UTF-8.
start_wex C
check "C locale: Japanese names shown" "1" "$(pane | grep -c 'ディレクトリ\.txt')"
quit_wex

# An unreadable directory, as an unprivileged user: Enter says why.
if command -v setpriv >/dev/null 2>&1 && [[ $(id -u) == 0 ]]; then
    mine=$work/mine
    mkdir -p "$mine/locked" "$mine/open" "$work/nobody-state"
    chown -R 65534:65534 "$mine" "$work/nobody-state"
    chmod 000 "$mine/locked"
    T respawn-pane -k -t wex "cd '$mine' && env LC_ALL=C.UTF-8 HOME='$work/nobody-state' XDG_STATE_HOME='$work/nobody-state' TERM=tmux-256color setpriv --reuid=65534 --regid=65534 --clear-groups '$wex' 2>/dev/null; exec sleep 600"
    wait_for "row 1 | cut -c1-40 | sed 's/ *$//'" "$mine"
    jump lock
    keys Enter
    expect "an unreadable directory says why" "shows 'Cannot read locked: Permission denied'" "1"
    check "its panel is empty" "$mine/locked" "$(row 1 | cut -c1-40 | sed 's/ *$//')"
    keys BSpace
    expect "and Backspace leads out" "row 1 | cut -c1-40 | sed 's/ *$//'" "$mine"
    keys q
else
    echo "skip the unreadable directory: needs root and setpriv to act as another user"
fi

# Ctrl-Z in an interactive shell: the shell's prompt, then fg brings wex back.
T respawn-pane -k -t wex "cd '$tree' && env -i PATH=/usr/bin:/bin HOME='$work' HISTFILE=/dev/null TERM=tmux-256color LC_ALL=C.UTF-8 XDG_STATE_HOME='$state' PS1='shell$ ' bash --norc -i"
wait_for "pane | grep -c 'shell\\$'" 1
keys "'$wex' 2>/dev/null" Enter
wait_for "row 1 | cut -c1-40 | sed 's/ *$//'" "$tree"
keys C-z
expect "Ctrl-Z: the shell reports wex stopped" "pane | grep -c 'Stopped'" "1"
check "Ctrl-Z: the terminal is the shell's again" "0" "$(T display-message -p -t wex '#{alternate_on}')"
keys fg Enter
expect "fg: wex is back, drawn anew" "row 1 | cut -c1-40 | sed 's/ *$//'" "$tree"
check "fg: the full screen again" "1" "$(T display-message -p -t wex '#{alternate_on}')"
keys q
expect "q: back at the shell" "pane | grep -v '^$' | tail -n 1" "shell\$"

finish_checks
