# Command-line cases for driver.sh: t STATUS STDOUT STDERR COMMAND [CHECK]
# shellcheck shell=bash disable=SC2016

# A 256 MiB patch on one line: its start holds a pair, its rest is read past.
long_line='{ printf "\"osc0_gain\": 1, \"note\": \""; head -c 268435456 /dev/zero | tr "\0" x; printf "\"\n\"osc1_gain\": 4\n"; }'
# Two million short lines.
many_lines='{ echo "{"; yes "  \"osc0_gain\": 1," | head -n 2000000; echo "  \"osc1_gain\": 4"; echo "}"; }'
# Peak resident memory of the converter, in KiB, below 8 MiB.
small_memory='(( $(cat rss) < 8192 ))'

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
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_depth\nTarnvox: 1 unknown field, so nothing was written.\n'  'printf keep > out.asm; tarnvox unknown1.json bass out.asm'  '[ "$(cat out.asm)" = keep ]'

# Outputs that cannot be opened, after the patch was read whole
t 1 '' 'Tarnvox: cannot write no/such/dir/out.asm\n'  'tarnvox bass.json bass no/such/dir/out.asm'
t 1 '' 'Tarnvox: cannot write .\n'                    'tarnvox bass.json bass .'
t 1 '' 'Tarnvox: unknown1.json has a field this does not know: lfo0_depth\nTarnvox: 1 unknown field, so nothing was written.\n'  'tarnvox unknown1.json bass no/such/dir/out.asm'

# Writes that fail are failures; only a cut regular file is removed. The
# 1 KiB file-size limit cuts the 2.5 KB full table but lets stderr through.
t 1 '' 'Tarnvox: cannot write standard output\n'  'tarnvox bass.json bass > /dev/full'  '[ -c /dev/full ]'
t 1 '' 'Tarnvox: cannot write /dev/full\n'        'tarnvox bass.json bass /dev/full'    '[ -c /dev/full ]'
t 1 '' 'Tarnvox: cannot write standard output\n'  'tarnvox bass.json bass >&-'
t 1 '' 'Tarnvox: cannot write standard output\n'  '{ sleep 0.3; trap "" PIPE; exec tarnvox bass.json bass; } | true; exit "${PIPESTATUS[0]}"'
t 1 '' 'Tarnvox: cannot write out.asm\n'          'trap "" XFSZ; ulimit -f 1; tarnvox full.json full out.asm'  '[ ! -e out.asm ]'
t 1 '' 'Tarnvox: cannot write link.asm\n'         'touch real.asm; ln -s real.asm link.asm; trap "" XFSZ; ulimit -f 1; tarnvox full.json full link.asm'  '[ -L link.asm ] && [ -f real.asm ]'
t 141 '' ''                                       '{ sleep 0.3; exec tarnvox bass.json bass; } | true; exit "${PIPESTATUS[0]}"'
