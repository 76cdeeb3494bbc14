# For cases.txt, output_cases.txt and check_cases.txt, sourced by
# driver.sh before the first case: the tools the cases need, the fragments
# of their commands that the array `fragments` names at the end, and the
# probes behind needs_NAME, each of which prints why this machine cannot
# run a case that needs NAME. What differs between the two writers that
# output_cases.txt runs against is their bindings' (output_tarnvox.sh,
# output_fix.sh).
# The driver reads the fragments by name, and expands none of their $.
# shellcheck shell=bash disable=SC2016,SC2034
require_tools cases.txt /usr/bin/time=time perl=perl-base flock=util-linux prlimit=util-linux

# A 256 MiB patch on one line: its start holds a pair, its rest is read past.
long_line='{ printf "\"osc0_gain\": 1, \"note\": \""; head -c 268435456 /dev/zero | tr "\0" x; '\
'printf "\"\n\"osc1_gain\": 4\n"; }'
# Two million short lines.
many_lines='{ echo "{"; yes "  \"osc0_gain\": 1," | head -n 2000000; echo "  \"osc1_gain\": 4"; echo "}"; }'
# Random bytes, and the full patch with bytes overwritten at random: every run
# gives a table with status 0, or "Tarnvox: " lines only, status 1 and no
# table. perl is the byte source because it repeats for a given srand.
random_patches='for i in $(seq 1 150); do
  perl -e "srand($i); print map { chr(int(rand(256))) } 1 .. rand(3000)" > r$i.json
  perl -0777 -pe "srand($i); substr(\$_, rand(length), 1) = chr(rand(256)) for 1 .. 1 + rand(40)" full.json '\
'> m$i.json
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
# A replacement left behind, here or in a folder below.
no_strays='[ -z "$(find . -name ".tarnvox-??????")" ]'
# The converter with a failure injected, as TARNVOX_FAULT names it (see
# shim/fault_shim.cpp). A sanitizer runtime must not insist on coming first.
# Its faults are the program's own, not the sanitizer's to report.
fault='env LD_PRELOAD="${TARNVOX_FAULT_SHIM:?names no fault shim, which ctest names}" '\
'ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:'\
'handle_abort=0:handle_sigill=0" TARNVOX_FAULT'

# For the cases under "Writes that fail are failures, and lose nothing: a regular file is replaced ..."
closed_pipe='mkfifo pipe; exec 3<>pipe 4>pipe 3<&-;'

# The output's edge cases: what each leaves on disk, its bytes and its rights.
# Cases for a second user or a mount need root, util-linux's setpriv and
# unshare, and those for ACLs need setfacl (Debian: acl); elsewhere they are
# skipped with the reason.
# A label that makes the table of full.json 12 KB long.
label_of_12k=$(printf 'x%.0s' {1..5000})
# The converter copied where any user may run it, and two other users.
copy='cp "$(command -v tarnvox)" tv;'
nobody='setpriv --reuid=65534 --regid=65534 --clear-groups ./tv'
nobody_in_4242='setpriv --reuid=65534 --regid=65534 --groups=4242 ./tv'
other_user='setpriv --reuid=65533 --regid=65533 --clear-groups ./tv'
# The output file's inode before the run, and a check that it is the same,
# or another, afterwards: written in place, or replaced.
note_inode='stat -c %i out.asm > inode;'
same_inode='[ "$(stat -c %i out.asm)" = "$(cat inode)" ]'
new_inode='[ "$(stat -c %i out.asm)" != "$(cat inode)" ]'
can_be_root=false
if [[ $(id -u) == 0 ]] && unshare -m true 2>/dev/null && command -v setpriv >/dev/null; then
  can_be_root=true
fi
needs_root() { $can_be_root || echo "needs root, unshare and setpriv"; }
can_set_acl=false
acl_probe=$(mktemp)
if setfacl -m u:65534:r "$acl_probe" 2>/dev/null; then can_set_acl=true; fi
rm -f "$acl_probe"
needs_acl() { $can_set_acl || echo "needs setfacl (Debian: acl) on a file system with ACLs"; }

# For the cases under "Names of 255 bytes and paths of 4,095, the longest the system takes ..."
long_name=$(printf 'n%.0s' {1..255})
long_folder=./$(printf "$(printf 'd%.0s' {1..250})/%.0s" {1..16})
long_path=$long_folder$(printf 'o%.0s' {1..77})

# For the cases under "Written in place and failing. Before an old byte changed, the file is as ..."
dated='touch -d @1000000000 out.asm;'

# For the cases under "A patch is never overwritten: neither the patch by any of its names nor a ..."
json_forms='for form in "{}" "[1]" " \t\r\n{" "\xEF\xBB\xBF{" "\xEF\xBB\xBF\n  [" "$(printf "%5000s[" "")"; do
  printf "$form" > out.asm; cp out.asm kept
  tarnvox bass.json bass out.asm 2> err && exit 1
  grep -q "holds JSON" err && cmp out.asm kept || { echo "refused: $form"; exit 1; }
done
for form in "" " \n" "; a table\n" "\xEF\xBB\xBF; a table" "x{" "\xEF\xBB{"; do
  printf "$form" > out.asm
  tarnvox bass.json bass out.asm && cmp out.asm "$EXPECTED/bass.asm" || { echo "replaced: $form"; exit 1; }
done'

# For the cases under "Runs writing one file in place take turns: the second run waits while the ..."
made='made() { local i; for ((i = 0; i < 3000; i++)); do [ -e "$1" ] && return; '\
'kill -0 "$2" 2> /dev/null || [ -e "$1" ] || { echo "the run ended before it made $1"; exit 1; }; '\
'sleep 0.01; done; echo "no $1 after 30 s"; exit 1; };'

# For the cases under "A table larger than a pipe's buffer, through /dev/stdout to a reader that ..."
until_full='my $fionread = eval { require "sys/ioctl.ph"; FIONREAD() } // 0x541B;
my $size = fcntl(STDIN, 1032, 0) or die "no pipe size: $!";
for (1 .. 3000) { ioctl(STDIN, $fionread, my $n = pack("i", 0)) or die "no FIONREAD: $!";
  last if unpack("i", $n) >= $size; select(undef, undef, undef, 0.01) }'
label_of_80k=$(printf 'x%.0s' {1..40000})

# For the cases under "Every ending signal of the documented list, sent once, to a replacement of ..."
ending_signals='HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT IO XCPU VTALRM PROF '\
'PWR SYS RTMIN RTMIN+1 RTMAX-1 RTMAX'

# For the cases under "The copied converter as the first other user, with the fault shim copied ..."
nobody_with_fault='cp "${TARNVOX_FAULT_SHIM:?names no fault shim, which ctest names}" shim.so; '\
'setpriv --reuid=65534 --regid=65534 --clear-groups env LD_PRELOAD="$PWD/shim.so" '\
'ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" TARNVOX_FAULT'

# For the cases under "An append-only folder takes no replacement: an old table there is written ..."
can_append_only=false
append_probe=$(mktemp -d)
if [[ $(id -u) == 0 ]] && chattr +a "$append_probe" 2>/dev/null; then
  chattr -a "$append_probe"
  can_append_only=true
fi
rm -rf "$append_probe"
needs_append_only() {
  $can_append_only ||
    echo "needs root and chattr (Debian: e2fsprogs) on a file system with attributes"
}

# For the cases under "A read lease, as file servers take, is waited for until its holder lets ..."
lease='use Fcntl; sysopen(my $f, "out.asm", O_RDONLY) or die; my $broken = 0;
$SIG{IO} = sub { $broken = 1 }; fcntl($f, 1024, F_RDLCK) or die "no lease: $!";
open(my $m, ">", "paused"); close $m;
for (1 .. 200) { last if $broken; select(undef, undef, undef, 0.05) } select(undef, undef, undef, 0.3); '\
'fcntl($f, 1024, F_UNLCK)'

# For the cases under "A full copy-on-write file system, which reserves no room for overwriting ..."
can_btrfs=false
if $can_be_root && command -v mkfs.btrfs >/dev/null && [[ -e /dev/loop-control ]]; then can_btrfs=true; fi
needs_btrfs() {
  $can_btrfs ||
    echo "needs root, a loop device and mkfs.btrfs (Debian: btrfs-progs)"
}

# What the cases that qemu-user cannot run as they are need.
needs_native_sigquit() {
  [[ -z ${TARNVOX_EMULATED:-} ]] ||
    echo "under qemu-user, which reports SIGQUIT itself"
}
needs_qemu() {
  [[ -n ${TARNVOX_EMULATED:-} ]] ||
    echo "natively, where the case of every ending signal runs instead"
}
needs_native_signals() {
  [[ -z ${TARNVOX_EMULATED:-} ]] ||
    echo "under qemu-user, which reports a signal that dumps core itself and takes the real-time signals"
}
needs_native_root_folder() {
  [[ -z ${TARNVOX_EMULATED:-} ]] ||
    echo "under qemu-user, whose converter cannot run in a root of its own"
}

# Parts of paths and messages of a few cases, too long to write out.
deep_unknown1=$(printf './%.0s' {1..600})unknown1.json
name_250=$(printf 'n%.0s' {1..250})

# The fragments that a case's run and check may name.
fragments=(long_line many_lines random_patches small_memory no_strays fault
  closed_pipe label_of_12k copy nobody nobody_in_4242 other_user note_inode
  same_inode new_inode long_name long_folder long_path dated json_forms made
  until_full label_of_80k ending_signals nobody_with_fault lease deep_unknown1
  name_250)
