#!/usr/bin/env bash
# Archive panels end to end: wex with its default wex.ini in a tmux pane.
# Enter on a ZIP archive enters it, Enter on a member directory shows its
# members, a key bound to copy-file of get-name-on-cursor gets the
# extracted member, Backspace goes back up and out of the archive, and the
# temporary directory is gone once the archive is left and at exit. Then a
# Japanese LZH (level 0, DOS separators) and a ZIP with code page 932 names:
# the names show as Japanese, F5 copies a member out under its name, and a
# member below a directory is extracted with its content.
# Usage: archive_tmux.sh [path/to/wex]   (default: the newest build*/wex)
set -u
here=$(cd "$(dirname "$0")" && pwd)
wex=${1:-$(ls -t "$here"/../../build*/wex 2>/dev/null | head -n 1)}
[[ -x "$wex" ]] || { echo "no wex executable found: build it, or name it"; exit 1; }
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
for program in zip 7z bsdtar iconv; do
    command -v $program >/dev/null 2>&1 || { echo "$program is not installed: skipped"; exit 77; }
done
export LC_ALL=C.UTF-8

socket="wex-archive-$$-$RANDOM"
T() { tmux -L "$socket" "$@"; }
work=$(mktemp -d)
trap 'T kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"
session=wex
pane() { T capture-pane -p -t "$session"; }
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
    T send-keys -t "$session" "$1"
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

# --- Japanese archives -------------------------------------------------

cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# A number as little-endian bytes: le VALUE COUNT.
le() {
    local value=$1 i
    for ((i = 0; i < $2; i++)); do
        printf "\\$(printf '%03o' $((value & 255)))"
        value=$((value >> 8))
    done
}
bytes() { od -An -v -tu1 "$1"; }
crc16() {  # file: the LHA CRC of its bytes
    local crc=0 b i
    for b in $(bytes "$1"); do
        crc=$((crc ^ b))
        for ((i = 0; i < 8; i++)); do
            if ((crc & 1)); then crc=$(((crc >> 1) ^ 0xA001)); else crc=$((crc >> 1)); fi
        done
    done
    echo $crc
}
# An LHA member with a level-0 header, stored: lzh_member NAME-FILE DATA-FILE.
lzh_member() {
    local header=$work/header size
    size=$(stat -c %s "$2")
    {
        printf -- '-lh0-'
        le "$size" 4
        le "$size" 4
        le $((0x5A2E5C21)) 4  # 2025-01-14 11:33:02, as DOS packs it
        printf '\x20\x00'
        le "$(stat -c %s "$1")" 1
        cat "$1"
        le "$(crc16 "$2")" 2
    } >"$header"
    local sum=0 b
    for b in $(bytes "$header"); do sum=$(((sum + b) & 255)); done
    le "$(stat -c %s "$header")" 1
    le "$sum" 1
    cat "$header" "$2"
}

mkdir -p "$work/jarc" "$work/out" "$work/jsrc"
jp_lzh=$work/jarc/日本語.lzh
: >"$jp_lzh"
for member in "ソフト表示.txt" "データ\\表.txt" "ﾊﾝｶｸ.txt"; do
    cp932 "$member" >"$work/name"
    printf 'LZH %s\n' "$member" >"$work/data"
    lzh_member "$work/name" "$work/data" >>"$jp_lzh"
done
printf '\0' >>"$jp_lzh"
# zip stores the bytes of the names on the disk: code page 932 names, from
# a Unix host, without the UTF-8 flag.
(
    cd "$work/jsrc" || exit 1
    mkdir "$(cp932 "フォルダ")"
    printf 'ZIP ソフト表示.txt\n' >"$(cp932 "ソフト表示.txt")"
    printf 'ZIP フォルダ/表.txt\n' >"$(cp932 "フォルダ")/$(cp932 "表.txt")"
    zip -qr "$work/jarc/jp.zip" .
)

# A session of its own, 80 x 24, on the same server.
T new-session -d -s japanese -x 80 -y 24 \
    "cd '$work' && TMPDIR='$work/tmp' TERM=tmux-256color '$wex' -f '$work/keys.lsp' '$work/jarc' '$work/out'; sleep 30"
T kill-session -t wex
session=japanese
wait_for "jp.zip" || exit 1
wait_for "日本語.lzh"

# The panel shows jp.zip before 日本語.lzh (byte order): the cursor is on
# jp.zip. Into the ZIP, F5 on its first member, then into フォルダ.
key Enter
wait_for "ソフト表示.txt" && wait_for "フォルダ/"
key Down   # ソフト表示.txt (0x5C trail bytes)
key F5
wait_for "to:"
key Enter
wait_for "Copy: 1 done"
check "F5 copies a ZIP member out under its name" "ZIP ソフト表示.txt" "$(cat "$work/out/ソフト表示.txt" 2>/dev/null)"
key Down   # フォルダ/
key Enter
wait_for "表.txt"
key Down
rm -f "$work/copied"
key x
for _ in $(seq 1 100); do [[ -e "$work/copied" ]] && break; sleep 0.05; done
check "a ZIP member below a directory is extracted" "ZIP フォルダ/表.txt" "$(cat "$work/copied" 2>/dev/null)"
key BSpace
wait_for "ソフト表示.txt"
key BSpace
wait_gone "フォルダ/"
check "leaving the ZIP removes its temporary directory" 0 "$(temp_dirs)"

key Down   # 日本語.lzh
key Enter
wait_for "ﾊﾝｶｸ.txt" && wait_for "データ/"
key Down   # ソフト表示.txt
key Down   # データ/
key Enter
wait_for "表.txt"
key Down
key F5
wait_for "to:"
key Enter
wait_for "Copy: 1 done"
check "F5 copies an LHA member below a DOS-separated directory out" "LZH データ\\表.txt" \
    "$(cat "$work/out/表.txt" 2>/dev/null)"
key BSpace
key BSpace
wait_gone "ﾊﾝｶｸ.txt"
check "leaving the LZH removes its temporary directory" 0 "$(temp_dirs)"
check "the copies arrived under their names, nothing else" "ソフト表示.txt 表.txt" "$(cd "$work/out" && echo *)"

key q
finish_checks
