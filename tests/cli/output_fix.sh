# Bindings of output_cases.txt for `tarnvox-check --fix`, sourced by
# driver.sh after cases_prelude.sh: each fragment that differs between the
# writers, for a writer whose new file is the old one laid out anew. Its
# old file is a patch on one line: lean.json of patches/, whose layout is
# lean.json of expected/ (152 and 185 bytes); before a write that must pass
# a limit of 1 KiB, medium.json (2.0 KB, 3.0 KB laid out, within a page of
# its own), and of 5 KiB or of a full page past its old length, big.json
# (6.0 KB, 9.0 KB laid out): only a nested list grows that much as it is
# laid out, its commas each followed by a space. The driver's folder $work,
# removed when it ends, keeps them in $FIXTURES.
# The prelude's variables, and the driver's $work, are set before these.
# shellcheck shell=bash disable=SC2016,SC2034,SC2154
export FIXTURES=$work/fixtures
mkdir "$FIXTURES"
# patch_of N: a patch whose name is a list of N zeros, on one line...
patch_of() { printf '{"name":[0'; printf ',0%.0s' $(seq 2 "$1"); printf '],"osc0_gain":1}\n'; }
# ...and as --fix lays it out.
laid_out_of() { printf '{\n  "name": [0'; printf ', 0%.0s' $(seq 2 "$1"); printf '],\n  "osc0_gain": 1\n}\n'; }
patch_of 1000 >"$FIXTURES/medium.json"
laid_out_of 1000 >"$FIXTURES/medium_laid_out.json"
patch_of 3000 >"$FIXTURES/big.json"
# lean.json, then white space that makes it longer than its layout.
{ cat "$(dirname "${BASH_SOURCE[0]}")/patches/lean.json"; printf '%4000s\n' ''; } >"$FIXTURES/loose.json"
# A write in place of lean.json's layout that fails after it wrote half of
# the old length, with the old bytes that it overwrote not put back: the
# layout's first half of that, then the old bytes' rest, then the layout
# past them.
lean_size=$(wc -c <"$(dirname "${BASH_SOURCE[0]}")/patches/lean.json")
{
  head -c $((lean_size / 2)) "$EXPECTED/lean.json"
  tail -c +$((lean_size / 2 + 1)) "$(dirname "${BASH_SOURCE[0]}")/patches/lean.json"
  tail -c +$((lean_size + 1)) "$EXPECTED/lean.json"
} >"$FIXTURES/mixed.json"

# The command that writes NAME, as `$write NAME`, and its arguments after
# a copy of the program, as `$nobody $args NAME`; the new file's bytes. The
# findings of the patch as it was, which a run that cannot write it reports
# before it says so, are those of its layout alone: not reported here.
write='tarnvox-check --fix -Wno-pairless -Wno-unseen'
args='--fix -Wno-pairless -Wno-unseen'
write_full=$write
args_full=$args
write_12k=$write
new='"$EXPECTED/lean.json"'
new_full='"$FIXTURES/medium_laid_out.json"'
size_of_new='wc -c < "$EXPECTED/lean.json"'
args_up=$args
copy='cp "$(command -v tarnvox-check)" tv;'

# The first of two runs in place, paused at its first write: without the
# room reserved first, which lengthens the file by zeros, so that the
# second run reads the patch as it was.
pause_first='fallocate,pause paused'

# Old files, as `$old NAME`, and the checks that one is as it was, as
# `$is_old NAME`: before a write of the short layout...
old='cp lean.json'
is_old='cmp lean.json'
old_longer='cp "$FIXTURES/loose.json"'
old_much_longer=$old_longer
secret=$old
is_secret=$is_old
# ...and of a longer one
old_full='cp "$FIXTURES/medium.json"'
is_old_full='cmp "$FIXTURES/medium.json"'
touched=$old_full
old_past_limit=$old_full
earlier=$old_full
earlier_bytes='"$FIXTURES/medium.json"'
earlier_12k='cp "$FIXTURES/big.json"'
earlier_12k_bytes='"$FIXTURES/big.json"'
# A patch as long as its layout, $label being 20,000 bytes: a member after
# its brace, and six spaces where the layout puts a line break and four.
old_as_long='printf "{\"osc0_gain\": 1,      \"name\": \"y%s\"\n}\n" "$label" >'
write_as_long=$write

# A failure: its status, and its message, `$cannot NAME$left`.
failure=2
cannot='tarnvox-check: cannot write'
left='; it is left as it was'
# A write in place whose old bytes cannot be put back: a patch is never
# emptied, and keeps its name.
unrestorable_named=', and its old bytes could not be put back: it holds its new layout in part '\
'and its old one in the rest'
unrestorable_taken=$unrestorable_named
unrestored_name='[ out.asm -ef other.asm ]'
other_unrestored='cmp "$FIXTURES/mixed.json" other.asm'
ro_unrestored='cmp "$FIXTURES/mixed.json" ro/out.asm'

# What the second of two runs in place said, in the file told.
second_told='grep -qx "tarnvox-check: cannot write out.asm: it changed since it was read, and is left as it is now; '\
'fix it again" told'

# For the cases under "Written in place and failing. Before an old byte changed, the file is as ..."
old_kept='cmp lean.json out.asm && [ out.asm -ef other.asm ] && [ "$(stat -c %Y out.asm)" = 1000000000 ]'

# For the cases under "Concurrent runs through a symbolic link, or on a file with two links, end ..."
# Each round lays out lean.json anew, four runs at once: whichever writes,
# the others find the patch laid out already, or changed since they read it.
concurrent='for round in $(seq 20); do
  cp lean.json out.asm
  for run in 1 2 3 4; do tarnvox-check --fix link.asm 2> /dev/null & done
  wait
  cmp -s out.asm "$EXPECTED/lean.json" || { echo "round $round: not the whole layout"; exit 1; }
done'

# For the cases under "Every ending signal of the documented list, sent once, to a replacement of ..."
# A patch is written over an old one only.
each_signal='ulimit -c 0; { for name in $signals; do
  number=$(kill -l "$name") || continue
  cp lean.json out.asm
  '"$fault"'="signal $number" tarnvox-check --fix out.asm 2> /dev/null
  status=$?
  cmp -s lean.json out.asm && [ -z "$(ls -A | grep tarnvox-)" ] && ((status == 128 + number)) || { echo '\
'"SIG$name: status $status"; exit 1; }
done; } 2> /dev/null'

# For the cases under "The shared-folder rule on every component of the path: another user's ..."
shared_folder='mkdir vault; cp lean.json vault/secret.asm; ln -s ../vault box/evil; '\
'chown -h 65534 box/evil; '"$write"' box/evil/secret.asm'

# For the cases under "An output directly in the root folder, of a private root, replaced and ..."
in_own_root='mkdir -p r/sub r/proc; cp "$(command -v tarnvox-check)" r/tv; '\
'for lib in $(ldd r/tv | grep -o "/[^ ]*"); do cp --parents "$lib" r; done; cp lean.json r/out.asm;'
from_up='cmp r/out.asm "$EXPECTED/lean.json"'

# A patch is read through its name before it is written: where the system
# lets no one follow another user's link in a sticky folder that everyone
# may write, the read fails first, and the write is never tried.
needs_links_followed() {
  [[ $(cat /proc/sys/fs/protected_symlinks 2>/dev/null) != 1 ]] ||
    echo "needs fs.protected_symlinks off, or the patch cannot be read through the link"
}

fragments+=(pause_first second_told write args write_full args_full write_12k new new_full size_of_new args_up copy
  old is_old old_longer old_much_longer secret is_secret old_full is_old_full touched
  old_past_limit earlier earlier_bytes earlier_12k earlier_12k_bytes old_as_long
  write_as_long failure cannot left unrestorable_named unrestorable_taken unrestored_name
  other_unrestored ro_unrestored old_kept concurrent each_signal shared_folder in_own_root
  from_up)
