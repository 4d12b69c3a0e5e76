#!/usr/bin/env bash
# The first screen shows the start directory as the init file and the -f
# files left it: a -f file that rewrites a file there is seen in both
# panels, with the new size, at once.
# Usage: start_read_tmux.sh path/to/wex   (wex.ini is read from beside it)
set -u
source "$(dirname "$0")/checks.sh"
wex_under_test "$1" with_init
pane() { T capture-pane -p -t wex; }
# The size column of a.txt in the left and the right panel: the row that
# holds both (the status line shows the name alone, at its start).
sizes() { pane | awk '/ a\.txt/ { for (i = 1; i <= NF; i++) if ($i == "a.txt") { print $1, $(i + 1); exit } }'; }

mkdir "$work/d"
printf abc >"$work/d/a.txt"
printf '(system "printf %s > d/a.txt")\n' "'hello-world-long-text'" >"$work/mine.l"
# A directory whose times are older than a second or two is one a
# remembered reading of it could be taken for unchanged.
sleep 3

T -f /dev/null new-session -d -s wex -x 80 -y 24 -c "$work" "TERM=tmux-256color '$wex' -f mine.l d d 2>'$work/stderr'; sleep 600" ||
    { echo "FAIL tmux did not start"; exit 1; }
wait_for "pane | grep -c ' a\.txt'" 1 || { echo "FAIL wex did not show a.txt:"; pane; exit 1; }
check "the file was rewritten" 21 "$(stat -c %s "$work/d/a.txt")"
check "both panels show the new size" "21 21" "$(sizes)"
T send-keys -t wex q
finish_checks
