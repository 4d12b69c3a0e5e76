#!/usr/bin/env bash
# wex on a hostile tree (make_hostile_tree.sh) in a tmux pane: every name is
# shown without a raw control byte reaching the terminal, the cursor visits
# every entry, the deep chain, the unreadable directory, the fifo, the
# socket and the odd links are entered or tried without a hang or a crash,
# and copy, rename and delete act on exactly the entry under the cursor.
# The keys that act are bound by a -f file to the built-ins, so the test
# does not depend on the bindings of the default wex.ini beyond the moves.
# Usage: hostile_tmux.sh path/to/wex   (wex.ini is read from beside it)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/checks.sh"
wex_under_test "$1"
trap 'T kill-server >/dev/null 2>&1; chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
tree=$work/tree dest=$work/dest log=$work/log
"$here/make_hostile_tree.sh" "$tree" || { echo "FAIL the tree was not made"; exit 1; }
mkdir "$dest" "$log"

# root reads every directory; without the two capabilities that let it,
# the unreadable directory is unreadable for wex too.
drop=()
if [[ $(id -u) == 0 ]] && setpriv --bounding-set -dac_override,-dac_read_search true 2>/dev/null; then
    drop=(setpriv --bounding-set -dac_override,-dac_read_search)
fi

# "p" records the entry under the cursor: the directory log/N (N counts
# the probes) holds one directory named exactly as the entry, "dotdot" for
# "..", "empty" for an empty panel. The name goes through wex and back to
# the file system, so it also proves the round trip of the name's bytes.
cat >"$work/keys.lsp" <<EOF
(setq message-area-height 3)
(defvar probe-count 0)
(defun cursor-base ()
  (if (= 0 (get-number-of-files)) "empty"
    (let ((base (subseq (get-name-on-cursor) (1+ (length (get-this-path))))))
      (if (string= base "..") "dotdot" base))))
(defun probe ()
  (setq probe-count (1+ probe-count))
  (mkdir "$log/next")
  (mkdir (concat "$log/next/" (cursor-base)))
  (rename "$log/next" (concat "$log/" probe-count)))
(defun refresh () (reload) (redraw))
(defun find-target ()
  (let ((i 0) (found nil))
    (while (and (not found) (< i (get-number-of-files)))
      (set-cursor i)
      (if (let ((*quiet-error* t)) (stat (concat "$work/target/" (cursor-base))))
          (setq found t)
          (setq i (1+ i))))
    (probe)))
(global-set-key nil "g" '(find-target))
(global-set-key nil "p" '(probe))
(global-set-key nil "t" '(progn (go "$tree") (probe)))
(global-set-key nil "n" '(progn (next-line) (probe)))
(global-set-key nil "e" '(progn (enter-directory) (end-of-buffer) (probe)))
(global-set-key nil "E" '(progn (enter-directory) (probe)))
(global-set-key nil "c" '(copy-file (get-v-name-on-cursor) (concat (add-last-sep (get-that-path)) (cursor-base))))
(global-set-key nil "r" '(progn (rename (get-v-name-on-cursor) (concat (get-v-name-on-cursor) ".renamed")) (refresh)))
(global-set-key nil "d" '(progn (rm-fr (get-v-name-on-cursor)) (refresh)))
(global-set-key nil "D" '(progn (remove (get-v-name-on-cursor)) (refresh)))
EOF

probes() { find "$log" -mindepth 1 -maxdepth 1 -name '[0-9]*' | wc -l; }
# Types a key whose command ends with a probe, once wex waits for it, and
# waits until the command is done.
probe_key() {  # key: prints the name the probe saw (NUL-free, as is)
    local before after
    before=$(probes)
    key "$1" >/dev/null
    after=$(probes)
    if ((after == before + 1)); then
        ls -A "$log/$after"
        return 0
    fi
    echo "NO-PROBE"
    return 1
}
# Types a key (a default binding) and then probes.
key_then_probe() {
    key "$1"
    probe_key p
}
# Moves the cursor to the entry named exactly $1: "g" walks the panel
# until the name under the cursor is the one file in target/.
move_to() {
    rm -rf "$work/target" && mkdir "$work/target" && : >"$work/target/$1"
    [[ $(probe_key g) == "$1" ]] && return 0
    echo "FAIL the cursor never reached [$1]" | cat -v
    failures=$((failures + 1))
    return 1
}
# A list of NUL-ended names as one printable line: sorted, '/' between
# names (no name holds one), line feeds as '~'.
printable() { sort -z | tr '\0\n' '/~' | cat -v; }
listing() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\0' | printable; }
alive() { check "$1: wex still answers" "1" "$(probe_key p >/dev/null && echo 1)"; }
pane() { T capture-pane -p -t wex "$@"; }
# No byte below 0x20 but the line feed, and no DEL, in the plain capture;
# in the capture with attributes, none once the colour sequences are gone.
screen_is_clean() {
    local plain coloured
    plain=$(pane | LC_ALL=C tr -d '\n' | LC_ALL=C tr -dc '\000-\037\177' | wc -c)
    coloured=$(pane -e | sed -E $'s/\e\\[[0-9;:]*m//g' | LC_ALL=C tr -d '\n' | LC_ALL=C tr -dc '\000-\037\177' | wc -c)
    check "$1: no control byte on the screen" "0 0" "$plain $coloured"
}

cat >"$work/run" <<SCRIPT
modes=\$(stty -g)
cd '$tree' && sh -c 'echo \$\$ >"$work/pid"; exec "\$@" 2>"$work/stderr"' sh ${drop[*]} '$wex' -f '$work/keys.lsp' '$tree' '$dest'
status=\$?
if [ "\$(stty -g)" = "\$modes" ]; then modes=kept; else modes=changed; fi
echo "\$status \$modes" >'$work/status'
exec sleep 600
SCRIPT
T -f /dev/null new-session -d -s wex -x 160 -y 60 "sleep 600" || { echo "FAIL tmux did not start"; exit 1; }
T set-option -g remain-on-exit on >/dev/null
T pipe-pane -o -t wex "cat >>'$work/raw'"
T respawn-pane -k -t wex "TERM=tmux-256color sh '$work/run'"
wait_for 'pane | grep -c "^$tree "' 1 || { echo "FAIL wex did not show its panels"; exit 1; }
wait_for "cat '$work/pid' 2>/dev/null | wc -l" 1 || exit 1
idle

# Every name shown in a safe form: controls as '?', bytes that are no
# character of code page 932 as hex digits, the rest as it is.
screen_is_clean "start"
shown=0
for text in 'esc_title_?]0;pwned?' 'clear_?[2J' 'new?line' 'tab?here' 'cr_?back' 'ctl_???_?' \
    'bad_FFFE_80' 'cut_E381' 'c1_C29B2J' 'raw_c1_9B2J' 'emoji_F09F9880' 'hangul_ED959CEAB880' \
    'kana_ソ表' 'back\slash' 'colon:name' ' -rf' ' --help' ' spaced' 'dir_?[31mred/' 'deep/' \
    'noread/' 'nosearch/' 'to_root/' ' fifo' ' dangling' ' loop_a' ' self_loop' 'LLLLLLLLLLLLLLLLLLLL' \
    'ED959CED959CED959C'; do
    pane | grep -qF -- "$text" && shown=$((shown + 1)) || echo "     not shown: [$text]"
done
check "every name is shown safely" 29 "$shown"
check "the window title is untouched" "0" "$(T display-message -p -t wex '#{pane_title}' | grep -c pwned)"

# The cursor visits every entry, and each name comes back byte for byte.
key Home
probe_key p >/dev/null
count=$(find "$tree" -mindepth 1 -maxdepth 1 -printf . | wc -c)
first=$(probes)
for _ in $(seq 1 "$count"); do probe_key n >/dev/null; done
seen=$(for ((k = first + 1; k <= first + count; ++k)); do find "$log/$k" -mindepth 1 -maxdepth 1 -printf '%f\0'; done |
    printable)
check "the cursor visits every entry and each name round-trips" "$(listing "$tree")" "$seen"
screen_is_clean "after visiting every entry"

# The deep chain: each level is entered while its path fits the kernel's
# limit; past it the panel is empty, and Backspace comes back.
move_to deep
level() { printf 'level-%03d-%s' "$1" "$(printf 'x%.0s' {1..30})"; }
path="$tree/deep" entered=0 right=0
for depth in $(seq 0 100); do  # the panel shows deep and depth levels below it
    ((depth > 0)) && path="$path/$(level "$depth")"
    if ((${#path} >= 4096)); then expected=empty
    elif ((depth < 100)); then expected=$(level $((depth + 1)))
    else expected=bottom; fi
    seen=$(probe_key e)
    entered=$((entered + 1))
    if [[ $seen == "$expected" ]]; then right=$((right + 1)); else echo "     depth $depth: [$seen] for [$expected]"; fi
    [[ $expected == empty ]] && break
done
check "each level of the deep chain is entered" "$entered" "$right"
check "Backspace from the bottom of the chain" "$(level "$depth")" "$(key_then_probe BSpace)"
key Tab Tab
screen_is_clean "in the deep chain"

probe_key t >/dev/null
check "back at the top of the tree" "1" "$(pane | grep -c "^$tree ")"

# The unreadable directory: an empty panel, and wex goes on.
if ((${#drop[@]} > 0)) || [[ $(id -u) != 0 ]]; then
    move_to noread
    check "the unreadable directory is an empty panel" "empty" "$(probe_key e)"
    check "and Backspace comes back" "noread" "$(key_then_probe BSpace)"
else
    skip "the unreadable directory" "root reads it, and setpriv cannot drop that"
fi
move_to nosearch
check "a directory without search permission lists its names" "inside" "$(probe_key e)"
check "and Backspace comes back" "nosearch" "$(key_then_probe BSpace)"

# The fifo, the socket and the links: entering them (the default
# configuration's enter-directory) neither blocks nor crashes; the link to
# / is entered.
for name in fifo sock dangling loop_a self_loop; do
    if [[ $name == sock && ! -S $tree/sock ]]; then
        skip "entering the socket" "no socket was made (python3 binds it; make deps installs it)"
        continue
    fi
    move_to "$name"
    check "entering $name stays in the tree" "$name" "$(probe_key E)"
done
move_to to_root
check "entering the link to / lists /" "1" "$(probe_key E >/dev/null; pane | grep -c "^$tree/to_root ")"
pane | grep -q ' etc/' || { echo "FAIL the link to / shows no etc/"; failures=$((failures + 1)); }
check "and Backspace comes back" "to_root" "$(key_then_probe BSpace)"
# A directory whose name holds an escape sequence: its path heads the panel.
move_to $'dir_\e[31mred'
check "entering the directory with an escape in its name" "in"$'\n'"side" "$(probe_key e)"
screen_is_clean "inside that directory"
check "and Backspace comes back" $'dir_\e[31mred' "$(key_then_probe BSpace)"
move_to fifo
key c
alive "copying the fifo"
rm -f "$dest/fifo"

# Copy, rename and delete act on exactly the named entry: the tree loses
# and gains just the names expected (compared as files of NUL-ended names,
# since bash's read mangles some control bytes).
snapshot() { find "$tree" -mindepth 1 -maxdepth 1 -printf '%f\0' | LC_ALL=C sort -z >"$work/$1"; }
changes() {  # what the tree lost and gained since the snapshot "before"
    snapshot after
    echo "lost $(LC_ALL=C comm -23z "$work/before" "$work/after" | printable)" \
        "gained $(LC_ALL=C comm -13z "$work/before" "$work/after" | printable)"
}
one() { [[ -z ${1-} ]] || printf '%s\0' "$1" | printable; }
act() {  # key entry lost gained: presses key on entry, checks the changes
    local label
    label="$1 on $(printf %q "$2" | cut -c1-40)"
    move_to "$2" || return 1
    snapshot before
    key "$1"
    check "$label: only that entry changed" "lost $(one "$3") gained $(one "$4")" "$(changes)"
}
for name in $'clear_\e[2J' $'bad_\xff\xfe_\x80' "$(printf '한%.0s' {1..85})" '-rf'; do
    act c "$name" "" ""
    check "c on $(printf %q "$name" | cut -c1-40): the copy holds the file" "$name" "$(cat "$dest/$name" 2>/dev/null)"
done
check "the other panel's directory holds just the copies" "4" "$(find "$dest" -mindepth 1 -printf . | wc -c)"
for name in $'esc_title_\e]0;pwned\a' 'back\slash' $'tab\there'; do
    act r "$name" "$name" "$name.renamed"
    check "r on $(printf %q "$name"): the file has its new name" "$name" "$(cat "$tree/$name.renamed" 2>/dev/null)"
done
act d $'dir_\e[31mred' $'dir_\e[31mred' ""
act D $'new\nline' $'new\nline' ""
act D '-rf' '-rf' ""
act D 'dangling' 'dangling' ""
screen_is_clean "after the file operations"

# q ends wex; the terminal is as it was, and nothing from a name reached it.
key q
check "q: exit status and terminal modes" "0 kept" "$(exit_status)"
check "nothing but the banner on stderr" "$banner" "$(cat -v "$work/stderr")"
raw_hits=$(LC_ALL=C grep -caF -e $'\e]0;pwned' -e $'clear_\e[2J' -e $'dir_\e[31m' -e $'\a' -e $'\r''back' \
    -e $'\xc2\x9b' -e $'\x9b2J' "$work/raw")
check "the raw output holds no sequence from a name" "0" "$raw_hits"
check "the raw output was captured" "1" "$([[ -s $work/raw ]] && echo 1)"

finish_checks
