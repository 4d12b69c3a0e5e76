#!/usr/bin/env bash
# F5, F6, F7 and F8 of the default wex.ini end to end, in a detached tmux
# session on its own server socket, over a tree of every kind of entry
# (files, a hard-link pair, links to a file and to directories, a "self"
# loop, a dangling link, a fifo, a sparse file): a tree copy, each answer
# of the overwrite question (y, n, a, N, Esc) with a result of its own in
# the file system, a link overwritten, an archive as destination, a move
# across file systems, a rename, directories made with their parents, a
# link and a directory deleted, the marks left on what was not done, and
# a move by an ordinary user that cannot read everything; also marking by
# pattern, a command with its output captured and the help window. Every
# summary is
# waited for and compared; a wait that times out fails. Keys go to wex
# only when it waits for one (it drops keys typed while a command runs).
# Usage: file_ops_e2e.sh path/to/wex   (wex.ini is read from beside it)
set -u
source "$(dirname "$0")/checks.sh"
wex_under_test "$1" with_init
shm=$(mktemp -d /dev/shm/wex-ops-XXXXXX)
cleanup() {
    T kill-server >/dev/null 2>&1
    chmod -R u+rwx "$work" "$shm" 2>/dev/null
    rm -rf "$work" "$shm"
}
trap cleanup EXIT
chmod 755 "$work" "$shm"

# --- checks ---------------------------------------------------------------

pane() { T capture-pane -p -t wex; }
shows() { pane | grep -c -F -- "$1"; }

shown() { [[ $(shows "$1") != 0 ]] && echo 1 || echo 0; }

# Waits up to 10 s for the text on the screen, then checks that it is
# there: a text that never comes fails.
expect_shown() {  # name text
    local _text=$2
    check_soon "$1" 1 'shown "$_text"'
}

# --- keys -------------------------------------------------------------------

pid=""
# After keys were sent: wex has read them and waits for the next key
# again. Up to 10 s, else a failure.
settle() {  # count of reads wex had made before the keys
    local _before=$1
    eventually 'took_key "$pid" "$_before"' 0.025 && return 0
    check "wex took the keys and waits for the next" "waiting" "busy or gone"
    pane
    return 1
}
press() {
    local before
    before=$(reads_made "$pid")
    T send-keys -t wex "$@"
    settle "$before"
}
# Esc as a prefix: wex waits a second for the key after it, showing "Esc-"
# meanwhile; the next key must come within that second.
press_esc() {
    T send-keys -t wex Escape
    for _ in $(seq 1 400); do
        [[ $(pane | tail -n 3 | grep -c '^Esc-') != 0 ]] && return 0
        sleep 0.005
    done
    check "Esc waits for the next key" "Esc-" "$(pane | tail -n 3)"
    return 1
}
type_text() {
    local before
    before=$(reads_made "$pid")
    T send-keys -t wex -l "$1"
    settle "$before"
}
# Quick jump: "/" and the name; Enter ends the jump.
jump() {
    press /
    type_text "$1"
    press Enter
}
# A read-line field: its text replaced by ours.
field() {
    press C-a
    press C-k
    type_text "$1"
    press Enter
}
# Whether the left panel shows the entry marked (1) or not (0).
marked() { pane | sed -n '3,20p' | cut -c1-40 | sed 's/ *$//' | grep -c "^ @.* $1\$"; }
# Marks the entries a pattern matches and copies them to the other panel.
copy_marked() {  # pattern
    press +
    field "$1"
    press F5
    press Enter
}

# --- the files ---------------------------------------------------------------

content() { if [[ -e $1 || -L $1 ]]; then cat "$1" 2>/dev/null || echo unreadable; else echo missing; fi; }
kind() {
    if [[ -L $1 ]]; then echo "link -> $(readlink "$1")"
    elif [[ -p $1 ]]; then echo fifo
    elif [[ -d $1 ]]; then echo dir
    elif [[ -f $1 ]]; then echo file
    else echo missing; fi
}
inode() { stat -c %i "$1" 2>/dev/null; }
blocks() { stat -c %b "$1" 2>/dev/null; }

# A tree of every kind below $1.
kinds_tree() {
    mkdir -p "$1/sub/inner"
    echo file >"$1/file.txt"
    echo twin >"$1/hard-a" && ln "$1/hard-a" "$1/hard-b"
    ln -s file.txt "$1/link-file"
    ln -s sub "$1/link-dir"
    ln -s "$work/outside" "$1/link-out"
    ln -s . "$1/self"
    ln -s nowhere "$1/dangling"
    mkfifo "$1/fifo"
    truncate -s 4M "$1/sparse.bin" && printf head | dd of="$1/sparse.bin" conv=notrunc status=none
    echo deep >"$1/sub/inner/deep.txt"
}
# The same kinds found below $1.
kinds_found() {
    echo "$(content "$1/file.txt") $(kind "$1/link-file") $(kind "$1/link-dir") $(kind "$1/link-out")" \
        "$(kind "$1/self") $(kind "$1/dangling") $(kind "$1/fifo") $(content "$1/sub/inner/deep.txt")" \
        "$([[ $(inode "$1/hard-a") == "$(inode "$1/hard-b")" ]] && echo linked || echo apart)" \
        "$([[ $(blocks "$1/sparse.bin") -lt 1024 ]] && echo sparse || echo filled) $(head -c4 "$1/sparse.bin")"
}
kinds_expected="file link -> file.txt link -> sub link -> $work/outside link -> . link -> nowhere fifo deep linked sparse head"

L=$work/left R=$work/right
mkdir -p "$L" "$R" "$work/outside"
echo kept >"$work/outside/kept.txt"
kinds_tree "$L/tree"
kinds_tree "$L/mover"
mkdir -p "$L/gone/deeper" && echo x >"$L/gone/deeper/x.txt"
ln -s tree "$L/ldir"
for f in y1 y2 a1 a2 n1 n2 n3 s1 s2 s3 k rename; do echo "new $f" >"$L/$f.txt"; done
echo keep >"$L/keep.md"
echo notes >"$L/notes.md"
for f in y1 y2 a1 a2 n1 n2 s1 s2; do echo "old $f" >"$R/$f.txt"; done
echo victim >"$R/victim.txt"
ln -s victim.txt "$R/k.txt"
(cd "$work" && mkdir zipped && echo z >zipped/z.txt && zip -qr arch.zip zipped) ||
    { echo "FAIL zip could not make an archive"; exit 1; }
zip_sum=$(md5sum <"$work/arch.zip")

# --- wex ----------------------------------------------------------------------

cat >"$work/run" <<SCRIPT
cd "\$1" && sh -c 'echo \$\$ >"$work/pid"; exec "\$@" 2>"$work/stderr"' sh \$WEX_AS '$wex' "\$1" "\$2"
echo "\$?" >'$work/status.new'
mv '$work/status.new' '$work/status'
exec sleep 600
SCRIPT
start_wex() {  # left right [command put before wex]
    rm -f "$work/status" "$work/pid"
    T respawn-pane -k -t wex "WEX_AS='${3:-}' sh '$work/run' '$1' '$2'"
    for _ in $(seq 1 400); do
        [[ -s $work/pid ]] && pane | grep -q "^$1 " && break
        sleep 0.025
    done
    pid=$(cat "$work/pid" 2>/dev/null)
    wait_until_reading "$pid" && return 0
    echo "FAIL wex did not start:"
    pane
    exit 1
}
T -f /dev/null new-session -d -s wex -x 80 -y 24 "sleep 600" || { echo "FAIL tmux did not start"; exit 1; }
T set-option -g remain-on-exit on >/dev/null
start_wex "$L" "$R"

# Mark by pattern: "+" marks, "-" unmarks, "*" inverts; ".." never.
press +
field "*.md"
check "+ *.md marks two" "1 1" "$(marked keep.md) $(marked notes.md)"
expect_shown "the count and size are reported" "2 marked, 11 bytes"
press -
field "keep*"
check "- keep* leaves one" "0 1" "$(marked keep.md) $(marked notes.md)"
press '*'
field "*.md"
check "* *.md inverts" "1 0" "$(marked keep.md) $(marked notes.md)"
press u
check "u clears the marks" "0 0" "$(marked keep.md) $(marked notes.md)"
# Gone again, so that every entry below stays in view.
rm "$L/keep.md" "$L/notes.md"
press C-r

# F5 of a tree of every kind: links stay links (a loop too), the fifo is
# made anew, the hard-link pair stays one file, the holes stay holes.
jump tree
press F5
expect_shown "copy dialog names the directory" 'Copy "tree" to:'
press Enter
expect_shown "tree copy summary" "Copy: 1 done, 0 skipped, 0 failed"
check "every kind copied as what it is" "$kinds_expected" "$(kinds_found "$R/tree")"
check "the source tree stays" "$kinds_expected" "$(kinds_found "$L/tree")"

# The overwrite question, each answer with a result of its own.
# y, then n: the first replaced, the second kept and still marked.
copy_marked "y[12].txt"
expect_shown "asks before overwriting y1" "Overwrite $R/y1.txt?"
expect_shown "and says what is there and what comes" "existing: 7 bytes   new: 7 bytes"
press y
expect_shown "then asks for y2" "Overwrite $R/y2.txt?"
press n
expect_shown "y and n summary" "Copy: 1 done, 1 skipped, 0 failed"
check "y replaced y1, n kept y2" "new y1|old y2" "$(content "$R/y1.txt")|$(content "$R/y2.txt")"
check "the skipped entry stays marked, the done one not" "0 1" "$(marked y1.txt) $(marked y2.txt)"
press u

# a: both replaced after one question.
copy_marked "a[12].txt"
expect_shown "asks before overwriting a1" "Overwrite $R/a1.txt?"
press a
expect_shown "a summary" "Copy: 2 done, 0 skipped, 0 failed"
check "a replaced both" "new a1|new a2" "$(content "$R/a1.txt")|$(content "$R/a2.txt")"
check "nothing done stays marked" "0 0" "$(marked a1.txt) $(marked a2.txt)"

# N: neither replaced, the entry without a conflict still copied.
copy_marked "n[123].txt"
expect_shown "asks before overwriting n1" "Overwrite $R/n1.txt?"
press N
expect_shown "N summary" "Copy: 1 done, 2 skipped, 0 failed"
check "N kept both and copied n3" "old n1|old n2|new n3" \
    "$(content "$R/n1.txt")|$(content "$R/n2.txt")|$(content "$R/n3.txt")"
press u

# Esc: the operation stops; nothing after it is copied.
copy_marked "s[123].txt"
expect_shown "asks before overwriting s1" "Overwrite $R/s1.txt?"
press Escape
expect_shown "Esc summary" "Copy: 0 done, 3 skipped, 0 failed (stopped)"
check "Esc kept both and copied nothing more" "old s1|old s2|missing" \
    "$(content "$R/s1.txt")|$(content "$R/s2.txt")|$(content "$R/s3.txt")"
check "all three stay marked" "1 1 1" "$(marked s1.txt) $(marked s2.txt) $(marked s3.txt)"
press u

# y on a target that is a link: the link is replaced, never written through.
jump k.txt
press F5
press Enter
expect_shown "asks before overwriting the link" "existing: a link to victim.txt"
press y
expect_shown "link overwrite summary" "Copy: 1 done, 0 skipped, 0 failed"
check "the link became the file" "file|new k" "$(kind "$R/k.txt")|$(content "$R/k.txt")"
check "what it pointed to is untouched" "victim" "$(content "$R/victim.txt")"

# The other panel inside an archive: refused, the archive untouched.
press Tab
press g
field "$work/arch.zip"
press Tab
jump rename.txt
press F5
press Enter
expect_shown "an archive is no destination" "Copy: arch.zip is an archive; wex does not add to archives."
check "the archive is untouched" "$zip_sum" "$(md5sum <"$work/arch.zip")"
press Tab
press g
field "$R"
press Tab

# F6 across file systems (the build tree's disk and /dev/shm) of a tree of
# every kind: copied whole, then the source goes.
if [[ $(stat -c %d "$work") == $(stat -c %d "$shm") ]]; then
    skip "the move across file systems" "$work and $shm are on one file system"
else
    jump mover
    press F6
    field "$shm"
    expect_shown "move across file systems summary" "Move: 1 done, 0 skipped, 0 failed"
    check "every kind moved as what it is" "$kinds_expected" "$(kinds_found "$shm/mover")"
    check "the source went" "missing" "$(kind "$L/mover")"
fi

# F6 (here as Esc 6, as without function keys) with a new name: a rename.
jump rename.txt
press_esc
press 6
expect_shown "move dialog" 'Move "rename.txt" to:'
field "renamed.txt"
expect_shown "rename summary" "Move: 1 done, 0 skipped, 0 failed"
check "renamed in place" "missing|new rename" "$(content "$L/rename.txt")|$(content "$L/renamed.txt")"

# F7: the missing parents are made; blanks alone are no name.
press F7
field "made/one/two"
expect_shown "F7 with parents" "Made made/one/two"
check "the whole path exists" "dir" "$(kind "$L/made/one/two")"
press F7
field "   "
expect_shown "F7 refuses blanks" "Mkdir: a name of blanks only is not made."
check "nothing made of blanks" "missing" "$(kind "$L/   ")"

# F8 on a link to a directory: the dialog says it is a link, and only the
# link goes.
jump ldir
press F8
expect_shown "F8 names the link" 'Delete the link "ldir"?'
expect_shown "and what stays" "It points to tree, which stays."
field y
expect_shown "link delete summary" "Delete: 1 deleted, 0 skipped, 0 failed"
check "the link went, its directory stays" "missing|file" "$(kind "$L/ldir")|$(content "$L/tree/file.txt" | sed 's/.*/file/')"

# F8 on a directory: Enter alone cancels, no at its question keeps it,
# yes deletes it.
jump gone
press F8
expect_shown "delete dialog" 'Delete "gone"?'
press Enter
expect_shown "Enter alone cancels" "Delete: cancelled."
check "gone/ kept" "x" "$(content "$L/gone/deeper/x.txt")"
press F8
field y
expect_shown "asks for the directory" "and everything in it?"
press n
expect_shown "no keeps the directory" "Delete: 0 deleted, 1 skipped, 0 failed"
check "gone/ still there" "x" "$(content "$L/gone/deeper/x.txt")"
press F8
field y
expect_shown "asks again" "and everything in it?"
press y
expect_shown "yes deletes it" "Delete: 1 deleted, 0 skipped, 0 failed"
check "gone/ deleted" "missing" "$(kind "$L/gone")"

# A command with its output captured into the message area; it runs in
# the panel's directory.
press :
field "echo made > 'it'\\''s.txt'; echo captured-output"
expect_shown "output in the message area" "captured-output"
check "the command ran in the panel's directory" "made" "$(content "$L/it's.txt")"
expect_shown "the panel shows its file" "it's.txt"

# Help: Esc 1 opens it, Space turns the page, any key (q here) closes it
# and does nothing else; F1 opens it too, Esc closes it.
press_esc
press 1
expect_shown "help lists copy with its keys" "F5, Esc 5, Alt-5"
press Space
expect_shown "second page" "Redraw the screen"
press q
check "help closed" "0" "$(shows 'wex keys')"
check "q closing the help did not quit" "no" "$([[ -e $work/status ]] && echo yes || echo no)"
press F1
expect_shown "F1 opens it too" "Make a directory"
press Escape
check "Esc closes it" "0" "$(shows 'wex keys')"

check "nothing on stderr but the banner" "wex.exe  build #322 (Tue Mar  5 16:55:37 UTC 1996)" "$(cat "$work/stderr")"
press_esc
T send-keys -t wex 0
check "Esc 0 quits with status 0" "0" "$(for _ in $(seq 1 400); do [[ -e $work/status ]] && break; sleep 0.025; done; cat "$work/status" 2>/dev/null)"

# An ordinary user moves a tree holding a directory it cannot read to
# another file system: the failure is shown with its cause, and the source
# stays whole.
if ! command -v setpriv >/dev/null 2>&1; then
    skip "the ordinary user's move" "setpriv is not installed"
elif [[ $(stat -c %d "$work") == $(stat -c %d "$shm") ]]; then
    skip "the ordinary user's move" "$work and $shm are on one file system"
else
    U=$work/user
    mkdir -p "$U/tree/locked" "$shm/user"
    echo mine >"$U/tree/mine.txt"
    echo hidden >"$U/tree/locked/hidden.txt"
    chown -R 65534:65534 "$U" "$shm/user"
    chmod 000 "$U/tree/locked"
    start_wex "$U" "$shm/user" "setpriv --reuid=65534 --regid=65534 --clear-groups"
    jump tree
    press F6
    press Enter
    expect_shown "what failed is listed after the move" "Move: what failed (1-2 of 2)"
    expect_shown "the unreadable directory is named with its cause" "cannot move $U/tree/locked: Permission denied"
    expect_shown "the move says it kept its source" "/user/tree: kept, since not all of it could be moved"
    press q
    expect_shown "the ordinary user's summary" "Move: 0 done, 0 skipped, 1 failed"
    chmod 700 "$U/tree/locked"
    check "the source stays whole" "mine|hidden" "$(content "$U/tree/mine.txt")|$(content "$U/tree/locked/hidden.txt")"
    T send-keys -t wex F10
fi

finish_checks
