# The checker's benchmark patches, written by bench/run and nowhere kept.
# shellcheck shell=bash
#
# write_check_patches DIR SMALL LARGE KEYS: writes into DIR, each about
# SMALL bytes, the forms that once cost the checker time or memory out of
# all proportion, and two patches of about LARGE bytes; KEYS is the
# parameters' names, one a line.
#   surrogates.json  a name string of nothing but "\ud800", half a surrogate
#                    pair alone, as JavaScript writes a cut emoji
#   too_big.json     an array of 1e400 a line, a number beyond a double's range
#   strings.json     indent=2 string members, each a key near no name, so
#                    that every one costs a typo search
#   findings.json    (LARGE) a nested object of parameters, each within its
#                    range: one warning on every line, that the converter
#                    takes it from inside a nested value
#   clean.json       (LARGE) string members near no name: no finding at all
#   short_lines.json (SMALL) an array of 0 a line, three bytes each, for the
#                    memory that each line costs
#   minified.json    (SMALL) all on one line, small numeric members that the
#                    converter does not see, each reported, for the memory
#                    that each member costs
write_check_patches() {
  local dir=$1 small=$2 large=$3 keys=$4
  awk -v size="$small" 'BEGIN { printf "{\n  \"name\": \"";
      for (n = 0; n * 6 < size; n++) printf "\\ud800";
      print "\",\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}" }' >"$dir/surrogates.json"
  awk -v size="$small" 'BEGIN { print "{\n  \"colour\": [";
      for (n = 0; n * 11 < size; n++) print "    1e400,";
      print "    1\n  ],\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}" }' >"$dir/too_big.json"
  string_members "$small" >"$dir/strings.json"
  awk -v size="$large" -v keys="$keys" 'BEGIN { n = split(keys, k, "\n");
      print "{\n  \"osc0_gain\": 1,\n  \"presets\": {";
      for (i = 0; i * 26 < size; i++) {
        key = k[i % n + 1]; printf "    \"%s\": %s,\n", key, key == "filter_cutoff" ? 1000 : 0.5 }
      print "    \"name\": \"last\"\n  },\n  \"voice_levelSource\": 1\n}" }' >"$dir/findings.json"
  string_members "$large" >"$dir/clean.json"
  awk -v size="$small" 'BEGIN { print "{\n  \"colour\": [";
      for (n = 0; n * 3 < size; n++) print "0,";
      print "1\n  ],\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}" }' >"$dir/short_lines.json"
  awk -v size="$small" 'BEGIN { printf "{";
      for (n = 0; n * 12 < size; n++) printf "\"k%06d\":1,", n;
      print "\"osc0_gain\":1}" }' >"$dir/minified.json"
}

# string_members SIZE: string members of about SIZE bytes, in Python's indent=2
# layout, whose keys are near no parameter's name.
string_members() {
  awk -v size="$1" 'BEGIN { print "{\n  \"osc0_gain\": 1,";
      for (i = 0; i * 46 < size; i++) printf "  \"comment_%07d\": \"a remark on the sound\",\n", i;
      print "  \"voice_levelSource\": 1\n}" }'
}
