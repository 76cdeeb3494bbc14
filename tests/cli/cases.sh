# Command-line cases for driver.sh: t STATUS STDOUT STDERR COMMAND [CHECK]
# shellcheck shell=bash disable=SC2016
require_tools cases.sh /usr/bin/time=time perl=perl-base

# A 256 MiB patch on one line: its start holds a pair, its rest is read past.
long_line='{ printf "\"osc0_gain\": 1, \"note\": \""; head -c 268435456 /dev/zero | tr "\0" x; printf "\"\n\"osc1_gain\": 4\n"; }'
# Two million short lines.
many_lines='{ echo "{"; yes "  \"osc0_gain\": 1," | head -n 2000000; echo "  \"osc1_gain\": 4"; echo "}"; }'
# Random bytes, and the full patch with bytes overwritten at random: every run
# gives a table with status 0, or "Tarnvox: " lines only, status 1 and no
# table. perl is the byte source because it repeats for a given srand.
random_patches='for i in $(seq 1 150); do
  perl -e "srand($i); print map { chr(int(rand(256))) } 1 .. rand(3000)" > r$i.json
  perl -0777 -pe "srand($i); substr(\$_, rand(length), 1) = chr(rand(256)) for 1 .. 1 + rand(40)" full.json > m$i.json
done
for patch in r*.json m*.json; do
  tarnvox "$patch" l > out 2> err; status=$?
  case $status in
    0) [ -s out ] && [ ! -s err ] ;;
    1) [ ! -s out ] && [ -s err ] && ! grep -aqv "^Tarnvox: " err ;;
    *) false ;;
  esac || { echo "$patch: status $status"; exit 1; }
done'
# Peak resident memory of the converter, in KiB: a few MiB, or what a
# sanitizer build needs beside them.
small_memory='(( $(cat rss) < ${TARNVOX_PEAK_RSS_KIB:-8192} ))'
# A replacement left behind: the output's name with six more characters.
no_strays='! ls -A | grep -E "\.(asm|json)\.......$"'
# The converter with a write failure injected: fclose, ferror or sigterm
# (see shim/fault_shim.cpp). A sanitizer runtime must not insist on coming
# first.
fault='env LD_PRELOAD="$TARNVOX_FAULT_SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" TARNVOX_FAULT'

# Conversions
t 0 @bass.asm       ''  'tarnvox bass.json bass'
t 0 @full.asm       ''  'tarnvox full.json full'
t 0 ''              ''  'tarnvox bass.json bass out.asm'  'cmp out.asm "$EXPECTED/bass.asm"'
t 0 ''              ''  'tarnvox bass.json bass out.asm extra more'  'cmp out.asm "$EXPECTED/bass.asm"'
t 0 ''              ''  'printf "old table, longer than the new one\n%.0s" {1..99} > out.asm; tarnvox bass.json bass out.asm'  'cmp out.asm "$EXPECTED/bass.asm"'
t 0 ''              ''  'tarnvox bass.json bass bass.json'  'cmp bass.json "$EXPECTED/bass.asm"'
t 0 ''              ''  'cp bass.json -; tarnvox - bass --'  'sed "s/from bass.json/from -/" "$EXPECTED/bass.asm" | cmp - ./--'
t 0 @long_line.asm  ''  "$long_line | /usr/bin/time -f %M -o rss tarnvox /dev/stdin long"  "$small_memory"
t 0 @many_lines.asm ''  "$many_lines | /usr/bin/time -f %M -o rss tarnvox /dev/stdin many"  "$small_memory"

# Older patches get level source 1, marked
t 0 @empty.asm        ''  'tarnvox empty.json empty'
t 0 @level0.asm       ''  'tarnvox level0.json level0'
t 0 @level_string.asm ''  'tarnvox level_string.json level_string'

# Mangled patches: NUL, 0xFF, an open quote, half numbers, a 128-character
# key all give no pair; a 127-character key is a key
t 0 @mangled.asm ''            'tarnvox mangled.json mangled'
t 1 ''           @key127.err   'tarnvox key127.json k'
t 0 ''           ''            "$random_patches"

# Usage: fewer than two arguments; no argument is a flag
t 2 '' @usage.txt  'tarnvox'
t 2 '' @usage.txt  'tarnvox bass.json'
t 2 '' @usage.txt  'tarnvox --help'
t 2 '' 'Usage: ./tarnvox <patch.json> <label> [output.asm]\n\nTurns a mellowDeck patch into a table for the sound device: a count, then that\nmany parameter and value pairs. Hand the label to playPatch.\n'  'ln -s "$(command -v tarnvox)" tarnvox; ./tarnvox'
t 1 '' 'Tarnvox: cannot read --help\n'  'tarnvox --help bass'

# Patches that cannot be read
t 1 '' 'Tarnvox: cannot read missing.json\n'  'tarnvox missing.json bass out.asm'  '[ ! -e out.asm ]'
t 1 '' 'Tarnvox: cannot read -\n'             'tarnvox - bass'
t 1 '' 'Tarnvox: cannot read .\n'             'tarnvox . bass out.asm'  '[ ! -e out.asm ]'

# Unknown fields: all reported in file order, then refused; nothing is written
t 1 '' 'Tarnvox: unknown2.json has a field this does not know: bogus\nTarnvox: unknown2.json has a field this does not know: Osc0_gain\nTarnvox: 2 unknown fields, so nothing was written.\n'  'tarnvox unknown2.json bass'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_depth\nTarnvox: 1 unknown field, so nothing was written.\n'  'tarnvox unknown1.json bass out.asm'  '[ ! -e out.asm ]'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_depth\nTarnvox: 1 unknown field, so nothing was written.\n'  'cp full.json out.asm; tarnvox unknown1.json bass out.asm'  'cmp out.asm full.json'
# A message longer than a kilobyte, for a patch path of 1,200 characters
t 1 '' "Tarnvox: $(printf './%.0s' {1..600})unknown1.json has a field this does not know: lfo0_depth\\nTarnvox: 1 unknown field, so nothing was written.\\n"  "tarnvox $(printf './%.0s' {1..600})unknown1.json bass"

# Outputs that cannot be opened, after the patch was read whole
t 1 '' 'Tarnvox: cannot write no/such/dir/out.asm\n'  'tarnvox bass.json bass no/such/dir/out.asm'
t 1 '' 'Tarnvox: cannot write .\n'                    'tarnvox bass.json bass .'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_depth\nTarnvox: 1 unknown field, so nothing was written.\n'  'tarnvox unknown1.json bass no/such/dir/out.asm'

# Writes that fail are failures, and lose nothing: a regular file is replaced
# only by a whole table. The 1 KiB file-size limit cuts the 2.5 KB full table
# but lets stderr through.
t 1 '' 'Tarnvox: cannot write standard output\n'  'tarnvox bass.json bass > /dev/full'  '[ -c /dev/full ]'
t 1 '' 'Tarnvox: cannot write /dev/full\n'        'tarnvox bass.json bass /dev/full'    '[ -c /dev/full ]'
t 1 '' 'Tarnvox: cannot write standard output\n'  'tarnvox bass.json bass >&-'
t 1 '' 'Tarnvox: cannot write standard output\n'  '{ sleep 0.3; trap "" PIPE; exec tarnvox bass.json bass; } | true; exit "${PIPESTATUS[0]}"'
t 1 @bass.asm 'Tarnvox: cannot write standard output\n'  "$fault=ferror tarnvox bass.json bass"
t 1 '' 'Tarnvox: cannot write out.asm\n'          'trap "" XFSZ; ulimit -f 1; tarnvox full.json full out.asm'  "[ ! -e out.asm ] && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          'echo old > out.asm; trap "" XFSZ; ulimit -f 1; tarnvox full.json full out.asm'  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write full.json\n'        'cp full.json kept; trap "" XFSZ; ulimit -f 1; tarnvox full.json full full.json'  "cmp full.json kept && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "echo old > out.asm; $fault=fclose tarnvox bass.json bass out.asm"  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "echo old > out.asm; $fault=ferror tarnvox bass.json bass out.asm"  "echo old | cmp - out.asm && $no_strays"
t 1 '' 'Tarnvox: cannot write out.asm\n'          "$fault=fclose tarnvox bass.json bass out.asm"  "[ ! -e out.asm ] && $no_strays"
t 143 '' ''                                       "echo old > out.asm; $fault=sigterm tarnvox bass.json bass out.asm | true; exit \${PIPESTATUS[0]}"  "echo old | cmp - out.asm && $no_strays"
t 0 ''  ''                                        "trap '' TERM; echo old > out.asm; $fault=sigterm tarnvox bass.json bass out.asm"  "cmp out.asm \"\$EXPECTED/bass.asm\" && $no_strays"

# A replacement keeps the old file's permission bits; a new output gets those
# of the umask...
t 0 '' ''  'echo old > out.asm; chmod 604 out.asm; tarnvox bass.json bass out.asm'  "[ \"\$(stat -c %a out.asm)\" = 604 ] && cmp out.asm \"\$EXPECTED/bass.asm\" && $no_strays"
t 0 '' ''  'umask 027; tarnvox bass.json bass out.asm'                              '[ "$(stat -c %a out.asm)" = 640 ]'
# ...and its owner and group, where the process may set them: as root
t 0 '' ''  'echo old > out.asm; [ "$(id -u)" != 0 ] || chown 65534:65534 out.asm; tarnvox bass.json bass out.asm'  '[ "$(id -u)" != 0 ] || [ "$(stat -c %u:%g out.asm)" = 65534:65534 ]'

# Written in place, and removed only when it is a regular file cut short: a
# symbolic link, a file with two links, a name that leaves no room for a
# replacement's
t 0 '' ''                                        'echo old > real.asm; ln -s real.asm link.asm; tarnvox bass.json bass link.asm'  '[ -L link.asm ] && cmp real.asm "$EXPECTED/bass.asm"'
t 1 '' 'Tarnvox: cannot write link.asm\n'        'touch real.asm; ln -s real.asm link.asm; trap "" XFSZ; ulimit -f 1; tarnvox full.json full link.asm'  '[ -L link.asm ] && [ -f real.asm ]'
t 0 '' ''                                        'echo old > a.asm; ln a.asm b.asm; tarnvox bass.json bass b.asm'  'cmp a.asm "$EXPECTED/bass.asm" && cmp b.asm a.asm'
t 0 '' ''                                        "echo old > $(printf 'n%.0s' {1..250}); tarnvox bass.json bass n*"  "cmp n* \"\$EXPECTED/bass.asm\""
t 1 "" "Tarnvox: cannot write $(printf 'n%.0s' {1..250})\\n"  "echo old > $(printf 'n%.0s' {1..250}); trap '' XFSZ; ulimit -f 1; tarnvox full.json full n*"  "[ -z \"\$(ls n* 2>/dev/null)\" ]"
t 141 '' ''                                       '{ sleep 0.3; exec tarnvox bass.json bass; } | true; exit "${PIPESTATUS[0]}"'
