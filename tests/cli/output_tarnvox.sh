# Bindings of output_cases.txt for the converter, sourced by driver.sh after
# cases_prelude.sh: each fragment that differs between the writers, as the
# converter's cases write it. The converter writes the table of bass.json
# (482 bytes), of full.json (2.3 KB, past a limit of 1 KiB) or of full.json
# with a label that makes it 12 KB long, over an old file of a few bytes.
# The prelude's variables, and the driver's $work, are set before these.
# shellcheck shell=bash disable=SC2016,SC2034,SC2154

# The command that writes NAME, as `$write NAME`, and its arguments after
# a copy of the program, as `$nobody $args NAME`; the new file's bytes.
write='tarnvox bass.json bass'
args='bass.json bass'
write_full='tarnvox full.json full'
args_full='full.json full'
write_12k="tarnvox full.json $label_of_12k"
new='"$EXPECTED/bass.asm"'
new_full='"$EXPECTED/full.asm"'
size_of_new='tarnvox bass.json bass | wc -c'
args_up='../bass.json bass'

# The first of two runs in place, paused at its first write.
pause_first='pause paused'

# Old files, as `$old NAME`, and the checks that one is as it was, as
# `$is_old NAME`: before a write of the short table...
old='echo old >'
is_old='echo old | cmp -'
old_longer='printf "old table, longer than the new one\n%.0s" {1..99} >'
old_much_longer="printf 'old %.0s' {1..2000} >"
secret='echo secret >'
is_secret='echo secret | cmp -'
# ...and of a longer one, past a limit of 1 KiB or 5 KiB: an old file, an
# empty one, one already past the limit, and one that a run wrote earlier
old_full=$old
is_old_full=$is_old
touched='touch'
old_past_limit='printf "x%.0s" {1..3000} >'
earlier='tarnvox bass.json bass'
earlier_bytes='"$EXPECTED/bass.asm"'
earlier_12k=$earlier
earlier_12k_bytes=$earlier_bytes
# A table as long as the old one, $label being 20,000 bytes.
old_as_long='tarnvox full.json y$label'
write_as_long='tarnvox full.json z$label'

# A failure: its status, and its message, `$cannot NAME$left`.
failure=1
cannot='Tarnvox: cannot write'
left=''
# A write in place whose old bytes cannot be put back: the file emptied and
# dated 1970, its name removed where it is still the file's, kept where
# another file took it or the folder takes no change.
unrestorable_named=', and its old bytes could not be put back: it was emptied and removed'
unrestorable_taken=', and its old bytes could not be put back: it was emptied and dated 1970'
unrestored_name='[ ! -e out.asm ]'
other_unrestored='[ ! -s other.asm ] && [ "$(stat -c %Y other.asm)" = 0 ]'
ro_unrestored='[ ! -s ro/out.asm ] && [ "$(stat -c %Y ro/out.asm)" = 0 ]'

# What the second of two runs in place said, in the file told.
second_told='[ ! -s told ]'

# For the cases under "Written in place and failing. Before an old byte changed, the file is as ..."
old_kept='echo old | cmp - out.asm && [ out.asm -ef other.asm ] && [ "$(stat -c %Y out.asm)" = 1000000000 ]'

# For the cases under "Concurrent runs through a symbolic link, or on a file with two links, end ..."
concurrent='tarnvox bass.json bass > a; tarnvox full.json full > b
for round in $(seq 20); do
  for run in 1 2; do tarnvox bass.json bass link.asm & tarnvox full.json full link.asm & done
  wait
  cmp -s out.asm a || cmp -s out.asm b || { echo "round $round: a mixed table"; exit 1; }
done'

# For the cases under "Every ending signal of the documented list, sent once, to a replacement of ..."
each_signal='ulimit -c 0; { for name in $signals; do
  number=$(kill -l "$name") || continue
  echo old > out.asm
  '"$fault"'="signal $number" tarnvox bass.json bass out.asm 2> /dev/null
  status=$?
  echo old | cmp -s - out.asm && [ -z "$(ls -A | grep tarnvox-)" ] && ((status == 128 + number)) || { echo '\
'"SIG$name: status $status"; exit 1; }
  rm out.asm
  '"$fault"'="signal $number" tarnvox bass.json bass out.asm 2> /dev/null
  status=$?
  [ ! -e out.asm ] && [ -z "$(ls -A | grep tarnvox-)" ] && ((status == 128 + number)) || { echo "SIG$name, '\
'new output: status $status"; exit 1; }
done; } 2> /dev/null'

# For the cases under "The shared-folder rule on every component of the path: another user's ..."
shared_folder='mkdir vault; echo secret > vault/secret.asm; ln -s ../vault box/evil; '\
'chown -h 65534 box/evil; tarnvox bass.json bass box/evil/secret.asm'

# For the cases under "An output directly in the root folder, of a private root, replaced and ..."
in_own_root='mkdir -p r/sub r/proc; cp "$(command -v tarnvox)" r/tv; '\
'for lib in $(ldd r/tv | grep -o "/[^ ]*"); do cp --parents "$lib" r; done; cp bass.json r; '\
'echo old > r/out.asm;'
from_up='sed "s|from bass.json|from ../bass.json|" "$EXPECTED/bass.asm" | cmp - r/out.asm'

# The converter reads nothing through the output's name, so no rule of the
# system on following links stands before its write.
needs_links_followed() { :; }

fragments+=(pause_first second_told write args write_full args_full write_12k new new_full size_of_new args_up old
  is_old old_longer old_much_longer secret is_secret old_full is_old_full touched
  old_past_limit earlier earlier_bytes earlier_12k earlier_12k_bytes old_as_long
  write_as_long failure cannot left unrestorable_named unrestorable_taken unrestored_name
  other_unrestored ro_unrestored old_kept concurrent each_signal shared_folder in_own_root
  from_up)
