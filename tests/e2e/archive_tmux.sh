#!/usr/bin/env bash
# Archive panels end to end: wex with its default wex.ini in a tmux pane.
# Enter on a ZIP archive enters it, Enter on a member directory shows its
# members, a key bound to copy-file of get-name-on-cursor gets the
# extracted member, Backspace goes back up and out of the archive, and the
# temporary directory is gone once the archive is left and at exit. An
# archive, or a folder in it, named on the command line opens as going
# there does.
# Then a Japanese LZH (level 0, DOS separators) and a ZIP with code page 932
# names: the names show as Japanese, F5 copies a member out under its name,
# and a member below a directory is extracted with its content.
# Usage: archive_tmux.sh [path/to/wex]   (default: the newest build*/wex)
set -u
here=$(cd "$(dirname "$0")" && pwd)
wex=${1:-$(ls -t "$here"/../../build*/wex 2>/dev/null | head -n 1)}
[[ -x "$wex" ]] || { echo "no wex executable found: build it, or name it"; exit 1; }
source "$(dirname "$0")/checks.sh"
command -v zip >/dev/null 2>&1 || { echo "zip is not installed: skipped"; exit 77; }
pane() { T capture-pane -p -t wex; }
temp_dirs() { find "$work/tmp" -mindepth 1 -maxdepth 1 -name '#wex*' | wc -l; }
# Row y of the left or right panel.
left() { pane | sed -n "$(($1 + 1))p" | cut -c1-50 | sed 's/ *$//'; }
right() { pane | sed -n "$(($1 + 1))p" | cut -c51-100 | sed 's/ *$//'; }
# The names the left (columns 1-50) or right panel (51-100) lists, down to
# the rule below its last entry.
names() {
    local columns=1-50
    [[ $1 == right ]] && columns=51-100
    pane | sed -n '3,$p' | cut -c"$columns" | awk '/^ *-+ *$/ {exit} {print $NF}' | xargs
}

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
# wex on the two directories given, its temporary directories in tmp/.
cat >"$work/run" <<SCRIPT
cd '$work' || exit 1
echo \$\$ >'$work/pid'
TMPDIR='$work/tmp' exec '$wex' -f '$work/keys.lsp' "\$@"
SCRIPT
start_wex() {  # left right
    rm -f "$work/pid"
    T respawn-pane -k -t wex "TERM=tmux-256color sh '$work/run' '$1' '$2'"
    wait_for "cat '$work/pid' 2>/dev/null | wc -l" 1 || exit 1
}

T -f /dev/null new-session -d -s wex -x 100 -y 30 "sleep 600" || { echo "FAIL tmux did not start"; exit 1; }
T set-option -g remain-on-exit on >/dev/null
start_wex "$work/arc" "$work/arc"
wait_for_text "t.zip" || exit 1

key Enter
check_soon "Enter on the archive enters it" "$work/arc/t.zip" "left 1"
check_soon "its members are listed" "../ lib/ lib2/" "names left"
check "one temporary directory while inside" 1 "$(temp_dirs)"

key Down Enter  # from ".." to lib, and into it
check_soon "Enter on a member directory enters it" "$work/arc/t.zip/lib" "left 1"
check_soon "its members are listed" "../ a.c b.c" "names left"
key Down x  # a.c, copied
check_soon "the member under the cursor is extracted" "int a;" "cat '$work/copied' 2>/dev/null"

key BSpace
check_soon "Backspace inside goes up in the archive" "$work/arc/t.zip" "left 1"
check "Backspace inside keeps the same temporary directory" 1 "$(temp_dirs)"

key BSpace
check_soon "Backspace at the top leaves the archive" "$work/arc" "left 1"
check "leaving the archive removes its temporary directory" 0 "$(temp_dirs)"

# Enter again and quit from inside: the temporary directory goes at exit.
key Enter
check_soon "entered again" "../ lib/ lib2/" "names left"
check "one temporary directory again" 1 "$(temp_dirs)"
key q
check_soon "quitting inside the archive removes its temporary directory" 0 temp_dirs

# Started on the archive, and on a folder inside it for the right panel:
# each opens as going there does, each side with a listing of its own.
start_wex "$work/arc/t.zip" "$work/arc/t.zip/lib"
check_soon "a start on the archive opens it" "$work/arc/t.zip" "left 1"
check_soon "and lists its members" "../ lib/ lib2/" "names left"
check_soon "a start on a folder in it opens that" "$work/arc/t.zip/lib" "right 1"
check_soon "and lists its members" "../ a.c b.c" "names right"
check "a temporary directory for each side" 2 "$(temp_dirs)"
key BSpace
check_soon "Backspace at the top of the started archive leaves it" "$work/arc" "left 1"
check_soon "the other side keeps its temporary directory" 1 temp_dirs
key q
check_soon "quitting removes that one too" 0 temp_dirs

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
start_wex "$work/jarc" "$work/out"
wait_for_text "jp.zip" || exit 1
wait_for_text "日本語.lzh"

# The panel shows jp.zip before 日本語.lzh (byte order): the cursor is on
# jp.zip. Into the ZIP, F5 on its first member, then into フォルダ.
key Enter
wait_for_text "ソフト表示.txt" && wait_for_text "フォルダ/"
key Down F5  # ソフト表示.txt (0x5C trail bytes)
wait_for_text "to:"
key Enter
wait_for_text "Copy: 1 done"
check "F5 copies a ZIP member out under its name" "ZIP ソフト表示.txt" "$(cat "$work/out/ソフト表示.txt" 2>/dev/null)"
key Down Enter  # フォルダ/
wait_for_text "表.txt"
rm -f "$work/copied"
key Down x
check_soon "a ZIP member below a directory is extracted" "ZIP フォルダ/表.txt" "cat '$work/copied' 2>/dev/null"
key BSpace
wait_for_text "ソフト表示.txt"
key BSpace
check_soon "leaving the ZIP removes its temporary directory" 0 temp_dirs

key Down Enter  # 日本語.lzh
wait_for_text "ﾊﾝｶｸ.txt" && wait_for_text "データ/"
key Down Down Enter  # ソフト表示.txt, データ/, into it
wait_for_text "表.txt"
key Down F5
wait_for_text "to:"
key Enter
wait_for_text "Copy: 1 done"
check "F5 copies an LHA member below a DOS-separated directory out" "LZH データ\\表.txt" \
    "$(cat "$work/out/表.txt" 2>/dev/null)"
key BSpace BSpace
check_soon "leaving the LZH removes its temporary directory" 0 temp_dirs
check "the copies arrived under their names, nothing else" "ソフト表示.txt 表.txt" "$(cd "$work/out" && echo *)"

key q
finish_checks
