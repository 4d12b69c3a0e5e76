#!/usr/bin/env bash
# Builds a directory tree of names and file kinds that a file manager must
# survive: escape sequences, control bytes, invalid UTF-8, characters code
# page 932 lacks, 255-byte names, a 100-level chain, an unreadable
# directory, a fifo, a socket, links that dangle, loop or lead to /, and
# names that look like options.
# Usage: make_hostile_tree.sh DIR   (DIR is created; it must not exist)
# Every regular file holds its own name, so a copy shows where it came from.
set -eu
root=$1
mkdir "$root"
cd "$root"

files=(
    $'esc_title_\e]0;pwned\a'   # sets the window title if it reaches the terminal
    $'clear_\e[2J'              # clears the screen
    $'new\nline'
    $'tab\there'
    $'cr_\rback'
    $'ctl_\x01\x02\x7f_\x1b'
    $'bad_\xff\xfe_\x80'        # invalid UTF-8
    $'cut_\xe3\x81'             # a UTF-8 sequence cut short
    $'c1_\xc2\x9b2J'            # U+009B, the 8-bit CSI, as UTF-8
    $'raw_c1_\x9b2J'            # the 8-bit CSI as a raw byte
    'emoji_😀'
    'hangul_한글'
    'kana_ソ表'                 # second bytes 0x5C in code page 932
    'back\slash'
    'colon:name'
    '-rf'
    '--help'
    ' spaced  '
    "$(printf 'L%.0s' {1..255})"   # the longest name: 255 bytes
    "$(printf '한%.0s' {1..85})"    # 255 bytes, none of them in code page 932
)
for name in "${files[@]}"; do printf '%s' "$name" >"./$name"; done

# A directory with a hostile name and something inside, for tree removal.
mkdir $'dir_\e[31mred'
printf 'inner' >$'dir_\e[31mred/in\nside'

# 100 levels, each name 40 bytes: the deepest path is longer than PATH_MAX.
(
    cd . && mkdir deep && cd deep
    for i in $(seq -w 1 100); do
        level="level-$i-$(printf 'x%.0s' {1..30})"
        mkdir "$level" && cd "$level"
    done
    printf 'bottom' >bottom
)

mkdir noread && printf 'secret' >noread/secret && chmod 000 noread
mkdir nosearch && printf 'hidden' >nosearch/inside && chmod 600 nosearch
mkfifo fifo
ln -s nowhere dangling
ln -s loop_b loop_a
ln -s loop_a loop_b
ln -s self_loop self_loop
ln -s / to_root

# A socket, when python3 is there to bind one.
if command -v python3 >/dev/null 2>&1; then
    python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' sock || true
fi
