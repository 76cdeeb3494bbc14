# Cases of tarnvox-check for driver.sh: t STATUS STDOUT STDERR COMMAND [CHECK]
# Each writes a small patch, or takes one from patches/, and expects every
# diagnostic with its line and column.
# shellcheck shell=bash disable=SC2016

level_note='note: the converter reads no voice_levelSource here, so it supplies 1, marked as predating the parameter'
no_pair='warning: the converter finds no pair in this patch, so its table holds the older-patch default alone'
unseen='warning: the converter does not see'
leaves_out='not a number, so the converter leaves the row out'

# Clean patches give nothing: as mellowDeck saves them, as Python's
# json.dump(indent=4) and Node's JSON.stringify(patch, null, 2) write them
# (check/python.json and check/node.json came from those writers), and with
# CRLF line ends, a UTF-8 byte order mark and tabs.
t 0 '' ''  'printf "{\n  \"name\": \"Lead\",\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 0\n}\n" > p.json; tarnvox-check p.json'
t 0 '' ''  'tarnvox-check check/python.json check/node.json'
t 0 '' ''  'printf "\xEF\xBB\xBF{\r\n\t\"name\": \"Lead\",\r\n\t\"osc0_gain\":\t1,\r\n\t\"voice_levelSource\": 0\r\n}\r\n" > p.json; tarnvox-check p.json'
# A string with half a surrogate pair alone, as both writers escape it,
# twice, is JSON; keys that differ in one are not the same key
t 0 '' ''  'printf "{\n  \"name\": \"%s\",\n  \"%s\": \"a\",\n  \"%s\": \"b\",\n  \"%s\": \"c\",\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 0\n}\n" "\\ud800 \\ud83c\\u0041" "\\ud800" "\\ud801" "\\uDB00" > p.json; tarnvox-check p.json'
# A patch with no number for the converter gives the table either reading
# gives; its note, as every note that stands alone, and the line of counts
# come only with --verbose or -v, so that a clean build stays silent
t 0 '' ''  'printf "{\n  \"name\": \"Lead\",\n  \"tags\": [\n    1\n  ]\n}\n" > p.json; tarnvox-check p.json'
t 0 '' "p.json:1:1: $level_note [-Wlevel-source]\ntarnvox-check: 0 errors, 0 warnings, 1 note\n"  'printf "{\n  \"name\": \"Lead\",\n  \"tags\": [\n    1\n  ]\n}\n" > p.json; tarnvox-check --verbose p.json'

# Columns as GNU tools count them: a tab reaches the next multiple of 8,
# a byte order mark and the bytes that continue a character take none, a
# wide character two
t 1 '' "p.json:2:32: warning: osc0_active is true, $leaves_out; write 1 for true [-Wnot-a-number]\n"  'printf "{\n  \"name\": \"\xE6\x97\xA5\", \"osc0_active\": true,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:25: warning: osc0_active is true, $leaves_out; write 1 for true [-Wnot-a-number]\n"  'printf "{\n\t\"osc0_active\":\ttrue,\n\t\"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:2: warning: 'osc0_gian' is no parameter, and its value is a string, so the converter passes it over in silence; did you mean 'osc0_gain'? [-Wtypo]\np.json:2:26: warning: voice_gate is a string, $leaves_out [-Wnot-a-number]\n"  'printf "\xEF\xBB\xBF{\"osc0_gian\": \"1\",\n \"\xC3\xA9\": \"x\", \"voice_gate\": \"1\",\n \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# The README's example, which patches/bass.json is: one warning, and with
# -v the note of an older patch and the counts
t 1 '' "bass.json:7:18: warning: osc0_active is true, $leaves_out; write 1 for true [-Wnot-a-number]\n"  'tarnvox-check bass.json'  'cmp bass.json "$EXPECTED/../../../examples/bass.json"'
t 1 '' "bass.json:1:1: $level_note [-Wlevel-source]\nbass.json:7:18: warning: osc0_active is true, $leaves_out; write 1 for true [-Wnot-a-number]\ntarnvox-check: 0 errors, 1 warning, 1 note\n"  'tarnvox-check -v bass.json'
# A note alone does not fail the check
t 0 '' "p.json:1:1: $level_note [-Wlevel-source]\ntarnvox-check: 0 errors, 0 warnings, 1 note\n"  'printf "{\n  \"osc0_gain\": 1\n}\n" > p.json; tarnvox-check -v p.json'

# Unknown numeric fields, nested ones too, in file order, as the converter
# refuses them; a near name is suggested, also in other capitals, and for a
# name that an escape spells, what JSON reads
t 1 '' "p.json:2:3: error: unknown field 'OSC0_GAIN': the converter refuses the whole patch; did you mean 'osc0_gain'? [-Wunknown-field]\np.json:3:3: error: unknown field 'osc0\\\\u005fgain': the converter refuses the whole patch, for it takes the escapes of a key as they stand, where JSON reads 'osc0_gain'; write the name without escapes [-Wunknown-field]\n"  'printf "{\n  \"OSC0_GAIN\": 1,\n  \"osc0\\\\u005fgain\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:3: error: unknown field 'osc0_gian': the converter refuses the whole patch; did you mean 'osc0_gain'? [-Wunknown-field]\np.json:4:5: error: unknown field 'r': the converter refuses the whole patch [-Wunknown-field]\np.json:6:3: error: unknown field 'lfo1_rat': the converter refuses the whole patch; did you mean 'lfo1_rate'? [-Wunknown-field]\n"  'printf "{\n  \"osc0_gian\": 1,\n  \"colour\": {\n    \"r\": 0.5\n  },\n  \"lfo1_rat\": 2,\n  \"master_volume\": 1\n}\n" > p.json; tarnvox-check p.json'

# No pair at all, and why: the cause of the whole patch where one holds,
# and each member's own reason at the member. An empty patch, and one of
# white space alone, is one fault with one report.
one_line="it is all on one line, and the converter reads one pair a line, from the line's start; lay it out one member a line first, such as with 'jq . min.json > patch.json'"
lone_cr='a carriage return alone ends the line before it, which the converter does not take for a line end'
t 1 '' "e.json:1:1: warning: the patch is empty, so it is not JSON, and the converter's table holds the older-patch default alone [-Wempty]\n"  ': > e.json; tarnvox-check e.json'
t 1 '' "p.json:1:1: warning: the patch holds only white space, so it is not JSON, and the converter's table holds the older-patch default alone [-Wempty]\n"  'printf "\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: $no_pair: $one_line [-Wpairless]\np.json:1:2: $unseen osc0_gain: it stands after a brace on the same line [-Wunseen]\np.json:1:18: $unseen voice_levelSource: another member stands before it on the line, and the converter reads a line only from its start [-Wunseen]\n"  'printf "{\"osc0_gain\": 1, \"voice_levelSource\": 1}" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: $no_pair: $one_line [-Wpairless]\np.json:1:2: $unseen osc0_gain: it stands after a brace on the same line [-Wunseen]\n"  'printf "{\"osc0_gain\": 1}\r\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: $no_pair: its lines end in a carriage return alone, which the converter does not take for a line end [-Wpairless]\np.json:1:5: $unseen osc0_gain: $lone_cr [-Wunseen]\np.json:1:23: $unseen voice_levelSource: $lone_cr [-Wunseen]\n"  'printf "{\r  \"osc0_gain\": 1,\r  \"voice_levelSource\": 1\r}\r" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: $no_pair [-Wpairless]\np.json:2:3: $unseen osc0_gain: its line starts with ',', not with its key [-Wunseen]\np.json:3:3: $unseen voice_levelSource: its line starts with ',', not with its key [-Wunseen]\n"  'printf "{ \"name\": \"x\"\n, \"osc0_gain\": 2\n, \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: $no_pair [-Wpairless]\np.json:4:6: $unseen osc0_gain: its line starts with ']', not with its key [-Wunseen]\n"  'printf "{\n  \"tags\": [\n    \"a\"\n  ], \"osc0_gain\": 2\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: warning: this is not JSON: invalid value [-Wnot-json]\np.json:1:1: $no_pair: it is UTF-16, and the converter reads UTF-8 [-Wpairless]\n"  'printf "{\n \"osc0_gain\": 1\n}\n" | iconv -t UTF-16 > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: warning: this is not JSON: invalid value [-Wnot-json]\np.json:1:1: $no_pair: it is UTF-16, and the converter reads UTF-8 [-Wpairless]\n"  '{ printf "\xFE\xFF"; printf "{\n \"osc0_gain\": 1\n}\n" | iconv -t UTF-16BE; } > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: $no_pair: it holds NUL bytes, as a UTF-16 file does [-Wpairless]\np.json:1:2: warning: this is not JSON: a NUL byte, which JSON does not allow [-Wnot-json]\n"  'printf "{\n \"osc0_gain\": 1\n}\n" | iconv -t UTF-16LE > p.json; tarnvox-check p.json'
t 1 '' "p.txt:1:1: warning: this is not JSON: invalid value [-Wnot-json]\np.txt:1:1: $no_pair: it is not JSON [-Wpairless]\n"  'printf "osc0_gain = 1\nosc1_gain = 2\n" > p.txt; tarnvox-check p.txt'

# Parameters whose value is not a number; for the level source, the
# converter supplies the older-patch default
not_a_number='not a number, so the converter'
supplies='not a number, so the converter supplies 1, as for a patch that predates the parameter'
t 1 '' "p.json:2:24: warning: voice_levelSource is null, $supplies [-Wnot-a-number]\n"  'printf "{\n  \"voice_levelSource\": null,\n  \"osc0_gain\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:24: warning: voice_levelSource is true, $supplies; write 1 for true [-Wnot-a-number]\n"  'printf "{\n  \"voice_levelSource\": true\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:24: warning: voice_levelSource is a string, $supplies [-Wnot-a-number]\n"  'printf "{\n  \"voice_levelSource\": \"2\"\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:24: warning: voice_levelSource is an array, $supplies [-Wnot-a-number]\n"  'printf "{\n  \"voice_levelSource\": [1]\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:18: warning: osc0_active is true, $leaves_out; write 1 for true [-Wnot-a-number]\np.json:3:20: warning: filter_active is false, $leaves_out; write 0 for false [-Wnot-a-number]\np.json:4:16: warning: osc0_gain is a string, $leaves_out [-Wnot-a-number]\np.json:5:16: warning: osc1_gain is null, $leaves_out [-Wnot-a-number]\np.json:6:16: warning: lfo0_rate is an object, $leaves_out [-Wnot-a-number]\np.json:8:16: warning: lfo1_rate is an array, $leaves_out [-Wnot-a-number]\n"  'printf "{\n  \"osc0_active\": true,\n  \"filter_active\": false,\n  \"osc0_gain\": \"1\",\n  \"osc1_gain\": null,\n  \"lfo0_rate\": {\n  },\n  \"lfo1_rate\": [],\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# Numbers the converter does not see: after a carriage return alone, after
# a brace behind a byte order mark, with a key that ends in an escaped quote
t 1 '' "p.json:2:19: $unseen osc1_detune: another pair stands before it on the line, and only the first counts [-Wunseen]\np.json:2:39: $unseen osc1_gain: $lone_cr [-Wunseen]\n"  'printf "{\n  \"osc0_gain\": 1, \"osc1_detune\": 3,\r  \"osc1_gain\": 2,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:2: $unseen osc0_gain: it stands after a brace on the same line [-Wunseen]\n"  'printf "\xEF\xBB\xBF{\"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:3: warning: the converter does not see 'osc0_gain\\\\\"', an unknown field that it would refuse: its key holds an escaped quote, where the converter ends the key; did you mean 'osc0_gain'? [-Wunseen-unknown]\n"  'printf "{\n  \"osc0_gain\\\\\"\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
# Numbers the converter does not see: after a brace, after another pair,
# at the 511th character of a line, just past those that count, or with the number on the next line
t 1 '' "p.json:1:2: $unseen osc0_gain: it stands after a brace on the same line [-Wunseen]\np.json:2:21: $unseen osc1_gain: another pair stands before it on the line, and only the first counts [-Wunseen]\np.json:3:514: $unseen osc1_detune: it stands past the 511 characters of its line that count [-Wunseen]\np.json:4:3: $unseen lfo0_rate: its key, colon and number are not together on one line [-Wunseen]\n"  'printf "{\"osc0_gain\": 1,\n  \"osc0_detune\": 0, \"osc1_gain\": 2,\n  \"name\": \"%s\", \"osc1_detune\": 5,\n  \"lfo0_rate\":\n    1,\n  \"voice_levelSource\": 1\n}\n" "$(printf "%499s" "" | tr " " x)" > p.json; tarnvox-check p.json'
# Unknown fields where the converter does not see them, which it would
# otherwise refuse; a passed-over field there is no matter, nor a key too
# long to be read
t 1 '' "p.json:1:2: warning: the converter does not see 'osc0_gian', an unknown field that it would refuse: it stands after a brace on the same line; did you mean 'osc0_gain'? [-Wunseen-unknown]\np.json:3:19: warning: the converter does not see 'wobble', an unknown field that it would refuse: another pair stands before it on the line, and only the first counts [-Wunseen-unknown]\n"  'printf "{\"osc0_gian\": 1,\n  \"osc0_gain\": 1,\n  \"lfo0_rate\": 2, \"wobble\": 3,\n  \"voice_levelSource\": 1, \"master_volume\": 1, \"%s\": 5\n}\n" "$(printf "%128s" "" | tr " " k)" > p.json; tarnvox-check p.json' 
# A key of 127 bytes, the longest the converter reads, is one it would
# refuse where it sees it
t 1 '' "p.json:2:27: warning: the converter does not see '$(printf "%127s" "" | tr " " k)', an unknown field that it would refuse: another pair stands before it on the line, and only the first counts [-Wunseen-unknown]\n"  'printf "{\n  \"voice_levelSource\": 1, \"%s\": 5\n}\n" "$(printf "%127s" "" | tr " " k)" > p.json; tarnvox-check p.json'
# A number cut by the end of the characters that count, one past it, and
# one that ends at the last of them
t 1 '' "p.json:2:510: warning: the converter reads only '0.12' of osc0_gain's '0.123456789': the number runs past the 511 characters of its line that count [-Wcut-short]\np.json:3:3: $unseen osc1_gain: its number stands past the 511 characters of its line that count [-Wunseen]\n"  'printf "{\n  \"osc0_gain\":%s0.123456789,\n  \"osc1_gain\":%s1,\n  \"osc1_detune\":%s5,\n  \"voice_levelSource\": 1\n}\n" "$(printf "%495s" "")" "$(printf "%499s" "")" "$(printf "%496s" "")" > p.json; tarnvox-check p.json'
# A number whose start within those characters is no number: '-' of '-5'
t 1 '' "p.json:2:3: $unseen osc0_gain: its number runs past the 511 characters of its line that count, and the start that does is no number [-Wunseen]\n"  'printf "{\n  \"osc0_gain\":%s-5,\n  \"voice_levelSource\": 1\n}\n" "$(printf "%498s" "")" > p.json; tarnvox-check p.json'

# Numbers the converter takes from inside nested values
t 1 '' "p.json:5:7: warning: the converter takes osc0_gain from inside a nested value; it replaces the top-level value on line 2 [-Wnested]\np.json:6:7: warning: the converter takes osc1_gain from inside a nested value; the top-level value on line 10 replaces it [-Wnested]\np.json:7:7: warning: the converter takes lfo0_rate from inside a nested value; it stands in for a top-level value the patch does not give [-Wnested]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"presets\": [\n    {\n      \"osc0_gain\": 3,\n      \"osc1_gain\": 2,\n      \"lfo0_rate\": 1\n    }\n  ],\n  \"osc1_gain\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

t 1 '' "p.json:4:5: warning: the converter takes osc0_gain from inside a nested value; the top-level value on line 6 replaces it [-Wnested]\np.json:6:3: warning: 'osc0_gain' comes again [-Wduplicate]\np.json:2:3: note: the earlier 'osc0_gain' is here\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"preset\": {\n    \"osc0_gain\": 3\n  },\n  \"osc0_gain\": 2,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# A key that comes again, its kind judged as each reader resolves it: the
# converter keeps the number before a string, JSON the string; a number
# after a string is what both keep; a first number that JSON replaces is
# no matter where the converter does not see it
t 1 '' "p.json:3:3: warning: 'osc0_gain' comes again [-Wduplicate]\np.json:2:3: note: the earlier 'osc0_gain' is here\np.json:3:16: warning: osc0_gain is a string, $not_a_number keeps the 1 of line 2 [-Wnot-a-number]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0_gain\": \"2\",\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:3:3: warning: 'osc0_gain' comes again [-Wduplicate]\np.json:2:3: note: the earlier 'osc0_gain' is here\n"  'printf "{\n  \"osc0_gain\": \"2\",\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:3: warning: 'osc0_gain' comes again [-Wduplicate]\np.json:1:2: note: the earlier 'osc0_gain' is here\n"  'printf "{\"osc0_gain\": 1,\n  \"osc0_gain\": 2,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# A root that is no object is one finding, not members without a name
t 1 '' "p.json:1:1: warning: this JSON is an array, not an object, so it names no parameter; the converter takes 1 pair from inside it [-Wnot-object]\n"  'printf "[\n  {\n    \"osc0_gain\": 1\n  }\n]\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:1: warning: this JSON is an array, not an object, so it names no parameter [-Wnot-object]\n"  'printf "\n[\"x\", \"x\", 1]" > p.json; tarnvox-check p.json'
t 1 '' "p.json:1:1: warning: this JSON is a string, not an object, so it names no parameter [-Wnot-object]\n"  'printf "\"osc0_gain\"\n" > p.json; tarnvox-check p.json'

# Two nested values of one row: the converter keeps the later
t 1 '' "p.json:4:7: warning: the converter takes osc0_gain from inside a nested value; the nested value on line 7 replaces it [-Wnested]\np.json:7:7: warning: the converter takes osc0_gain from inside a nested value; it stands in for a top-level value the patch does not give [-Wnested]\n"  'printf "{\n  \"presets\": [\n    {\n      \"osc0_gain\": 3\n    },\n    {\n      \"osc0_gain\": 4\n    }\n  ],\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# A key that comes again, with a note at the one before
t 1 '' "p.json:3:3: warning: 'osc0_gain' comes again [-Wduplicate]\np.json:2:3: note: the earlier 'osc0_gain' is here\np.json:4:3: warning: 'osc0_gain' comes again [-Wduplicate]\np.json:3:3: note: the earlier 'osc0_gain' is here\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0_gain\": 2,\n  \"osc0_gain\": 3,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# A key comes again when an escape spells it, and a JSON reader keeps the
# string, which the converter does not read: it keeps the number
t 1 '' "p.json:3:3: warning: 'osc0\\\\u005fgain' comes again [-Wduplicate]\np.json:2:3: note: the earlier 'osc0_gain' is here\np.json:3:21: warning: osc0\\\\u005fgain is a string, not a number, so the converter keeps the 1 of line 2 [-Wnot-a-number]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0\\\\u005fgain\": \"2\",\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# Values outside their parameter's range, NaN among them, and the byte they
# saturate to; the bounds themselves are inside, and a flag takes any number
t 1 '' "p.json:2:16: warning: osc0_gain 5 lies outside 0 to 4, so the device gets 255 [-Wrange]\np.json:3:20: warning: filter_cutoff 10 lies outside 20 to 20000, so the device gets 0 [-Wrange]\np.json:4:18: warning: osc0_octave -200 lies outside -128 to 127, so the device gets 0 [-Wrange]\np.json:8:18: warning: osc1_detune NaN is no number that a law can scale, so the device gets 0 [-Wnon-finite]\np.json:9:24: warning: voice_levelSource 300 lies outside 0 to 255, so the device gets 255 [-Wrange]\n"  'printf "{\n  \"osc0_gain\": 5,\n  \"filter_cutoff\": 10,\n  \"osc0_octave\": -200,\n  \"osc0_active\": 7,\n  \"osc0_detune\": 1200,\n  \"osc1_gain\": 0,\n  \"osc1_detune\": NaN,\n  \"voice_levelSource\": 300\n}\n" > p.json; tarnvox-check p.json'

# Numbers as the patch writes them: infinities, and numbers beyond a
# double's range, which the converter reads as infinities, told apart
t 1 '' "p.json:2:16: warning: osc0_gain Infinity is infinite, so the device gets 255 [-Wnon-finite]\np.json:3:18: warning: osc0_detune -Infinity is infinite, so the device gets 0 [-Wnon-finite]\np.json:4:16: warning: osc1_gain 1e+400 lies beyond a double's range, so the converter reads it as infinity and the device gets 255 [-Wnon-finite]\np.json:5:18: warning: osc1_detune -1E400 lies beyond a double's range, so the converter reads it as minus infinity and the device gets 0 [-Wnon-finite]\n"  'printf "{\n  \"osc0_gain\": Infinity,\n  \"osc0_detune\": -Infinity,\n  \"osc1_gain\": 1e+400,\n  \"osc1_detune\": -1E400,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# Just past a bound, where the byte is the one the number means on the
# law's own scale, nothing is reported; the bipolar law's upper bound
# itself gives 256. Further on, a warning shows the number with the digits
# that tell it, as the listing of --explain does
t 1 '' "p.json:6:16: warning: osc1_gain 4.1 lies outside 0 to 4, so the device gets 255 [-Wrange]\np.json:7:18: warning: osc1_detune 1205.0000001 lies outside -1200 to 1200, so the device gets 255 [-Wrange]\np.json:8:16: warning: lfo0_rate 0.0489 lies outside 0.05 to 20, so the device gets 0 [-Wrange]\n"  'printf "{\n  \"filter_cutoff\": 20000.001,\n  \"osc0_detune\": 1200.0000000000002,\n  \"osc0_gain\": -1e-07,\n  \"osc0_modDepth0\": 0.501,\n  \"osc1_gain\": 4.1,\n  \"osc1_detune\": 1205.0000001,\n  \"lfo0_rate\": 0.0489,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 0 "p.json:1: {\n    no pair: the line starts with '{', not with a quote\np.json:2:   \"osc0_gain\": 4.0000001,\n    osc0_gain 4.0000001 gives  0x01 0d255              ; gain\np.json:3:   \"voice_levelSource\": 1\n    voice_levelSource 1 gives  0x50 0d1                ; what shapes the level\np.json:4: }\n    no pair: the line starts with '}', not with a quote\np.json: 2 pairs in the table\n" ''  'printf "{\n  \"osc0_gain\": 4.0000001,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check --explain p.json'

# Likely typos that the converter passes over: no parameter, no number, and
# one or two edits from a name
t 1 '' "p.json:2:3: warning: 'osc0_gian' is no parameter, and its value is a string, so the converter passes it over in silence; did you mean 'osc0_gain'? [-Wtypo]\np.json:3:3: warning: 'filter_activ' is no parameter, and its value is true, so the converter passes it over in silence; did you mean 'filter_active'? [-Wtypo]\n"  'printf "{\n  \"osc0_gian\": \"1\",\n  \"filter_activ\": true,\n  \"name\": \"osc0_gain\",\n  \"master_volum\": \"loud\",\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# Text that is not JSON, though the converter reads it, in words with the
# fix. not_json KEY VALUE LINE:COLUMN TEXT: {"KEY": VALUE, then the level
# source} gives that one report.
not_json() {
  t 1 '' "p.json:$3: warning: this is not JSON: $4 [-Wnot-json]\n" "printf '{\\n  \"$1\": %s,\\n  \"voice_levelSource\": 1\\n}\\n' '$2' > p.json; tarnvox-check p.json"
}
not_json osc0_gain 1,5 2:17 "'1,5' has a decimal comma, which JSON takes for the end of the member, and the converter reads 1; write 1.5"
not_json osc0_gain "1, 5" 2:19 "missing a name for object member"
not_json osc0_gain 01 2:16 "'01' has a leading zero, which JSON does not allow; write 1"
not_json osc0_gain 007.5e-1 2:16 "'007.5e-1' has a leading zero, which JSON does not allow; write 7.5e-1"
not_json osc0_detune -012 2:18 "'-012' has a leading zero, which JSON does not allow; write -12"
not_json osc0_waveform 0x10 2:20 "'0x10' is a hexadecimal number, which JSON does not allow; write it in decimal, 16"
not_json osc0_gain +1 2:16 "'+1' has a leading plus, which JSON does not allow; write 1"
# Out of range too: the number shown as far as the converter reads it
t 1 '' "p.json:2:16: warning: osc0_gain +5 lies outside 0 to 4, so the device gets 255 [-Wrange]\np.json:2:16: warning: this is not JSON: '+5' has a leading plus, which JSON does not allow; write 5 [-Wnot-json]\n"  'printf "{\n  \"osc0_gain\": +5,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
not_json osc0_gain .5 2:16 "'.5' has no digit before its point, which JSON requires; write 0.5"
not_json osc0_gain 1. 2:16 "'1.' ends at its point, and JSON wants a digit after it; write 1.0"
not_json osc0_gain 2E 2:16 "'2E' has an exponent without digits, which JSON does not allow; write 2E0"
not_json osc0_gain 2e- 2:16 "'2e-' has an exponent without digits, which JSON does not allow; write 2e-0"
t 1 '' "p.json:2:3: warning: this is not JSON: a string in single quotes, which JSON does not allow; write double quotes [-Wnot-json]\n"  'printf "{\n  \x27osc0_gain\x27: 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:3:25: warning: this is not JSON: a comma after the last member, which JSON does not allow; remove it [-Wlenient-json]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1,\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:16: warning: this is not JSON: a comma after the last element, which JSON does not allow; remove it [-Wlenient-json]\n"  'printf "{\n  \"tags\": [1, 2, ],\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:4:1: warning: this is not JSON: the patch ends inside an object; is its closing '}' missing? [-Wnot-json]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:4:1: warning: this is not JSON: the patch ends inside an array; is its closing ']' missing? [-Wnot-json]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"tags\": [1\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:4:1: warning: this is not JSON: the patch ends where a value should follow [-Wnot-json]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc1_gain\":\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:3:15: warning: this is not JSON: the patch ends inside a string; is its closing quote missing? [-Wnot-json]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"name\": \"abc" > p.json; tarnvox-check p.json'
# A comment is no JSON, nor is the comma after the last member; members
# are still compared as a reader that allows them reads them, so a pair
# that a comment puts out of the converter's sight is reported
t 1 '' "p.json:2:3: warning: this is not JSON: a comment, which JSON does not allow; remove it [-Wlenient-json]\np.json:4:13: $unseen osc1_gain: its line starts with '/', not with its key [-Wunseen]\n"  'printf "{\n  // the lead of the demo\n  \"osc0_gain\": 1,\n  /* old */ \"osc1_gain\": 2,\n  \"voice_levelSource\": 1,\n}\n" > p.json; tarnvox-check p.json'
# Of the words for numbers, JSON readers take NaN, Infinity and -Infinity
# alone, though the parser and the converter take more; in a flag no range
# warns of them, in a gain the converter's infinity is told too
not_a_word="is no number that JSON readers take: of the words for numbers, they take NaN, Infinity and -Infinity, and only alone"
for word in Inf -Inf -NaN NaN.0 Infinity.0 NaNe1 Inf.0 -NaN.0 -Infinity.5e3; do
  not_json osc0_active "$word" 2:18 "'$word' $not_a_word"
done
t 1 '' "p.json:2:16: warning: osc0_gain Infinity is infinite, so the device gets 255 [-Wnon-finite]\np.json:2:16: warning: this is not JSON: 'Infinity.0' $not_a_word [-Wnot-json]\n"  'printf "{\n  \"osc0_gain\": Infinity.0,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 0 '' ''  'printf "{\n  \"osc0_active\": NaN,\n  \"filter_active\": Infinity,\n  \"lfo0_active\": -Infinity,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
# Nested deeper than Python's reader goes, as Node's does
t 0 '' ''  'printf "{\n  \"osc0_gain\": 1,\n  \"deep\": %s%s,\n  \"voice_levelSource\": 1\n}\n" "$(printf "%1001s" "" | tr " " "[")" "$(printf "%1001s" "" | tr " " "]")" > p.json; tarnvox-check p.json'

# A string left open ends at its line break; a tab in a string is a control
# character too, and a backslash before a letter JSON does not escape is no
# control character
t 1 '' "p.json:2:17: warning: this is not JSON: a line break in a string; is its closing quote missing? [-Wnot-json]\n"  'printf "{\n  \"name\": \"Lead,\r\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:14: warning: this is not JSON: a control character, such as a tab, in a string, which JSON takes only escaped [-Wnot-json]\n"  'printf "{\n  \"name\": \"Le\tad\",\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'
t 1 '' "p.json:2:14: warning: this is not JSON: invalid escape character in string [-Wnot-json]\n"  'printf "{\n  \"name\": \"Le\\\\qad\",\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check p.json'

# Labels the assembler would not take
t 1 '' "check/node.json:1:1: error: the label '9bass' is not one the assembler takes: a label starts with a letter or an underscore and holds only letters, digits and underscores [-Wlabel]\n"  'tarnvox-check --label 9bass check/node.json'
t 1 '' "check/node.json:1:1: error: the label 'my bass' is not one the assembler takes: a label starts with a letter or an underscore and holds only letters, digits and underscores [-Wlabel]\n"  'tarnvox-check "--label=my bass" check/node.json'
t 0 '' ''  'tarnvox-check --label _Bass2 check/node.json'
# The ends of each range of letters and digits, and the bytes just past them
for label in a z A Z _0 _9; do
  t 0 '' ''  "tarnvox-check --label $label check/node.json"
done
for label in '@' '[' '`' '{' '_/' '_:'; do
  t 1 '' "check/node.json:1:1: error: the label '$label' is not one the assembler takes: a label starts with a letter or an underscore and holds only letters, digits and underscores [-Wlabel]\n"  "tarnvox-check --label '$label' check/node.json"
done

# The switches: -Wno-NAME silences a class, the notes that follow its
# reports too; -Wno-error=NAME reports it without failing; -WNAME and
# -Werror=NAME undo them, and the last switch for a class counts, wherever
# it stands among the patches. The line of counts, with -v, counts only
# what was reported
t 0 '' ''  'tarnvox-check -v -Wno-not-a-number bass.json -Wno-level-source'
t 1 '' "p.json:3:16: warning: osc0_gain 5 lies outside 0 to 4, so the device gets 255 [-Wrange]\ntarnvox-check: 0 errors, 1 warning, 0 notes\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0_gain\": 5,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -v -Wno-duplicate p.json'
t 0 '' "p.json:3:16: warning: osc0_gain 5 lies outside 0 to 4, so the device gets 255 [-Wrange]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0_gain\": 5,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -Wno-duplicate -Wno-error=range p.json'
t 1 '' "p.json:3:3: warning: 'osc0_gain' comes again [-Wduplicate]\np.json:2:3: note: the earlier 'osc0_gain' is here\np.json:3:16: warning: osc0_gain 5 lies outside 0 to 4, so the device gets 255 [-Wrange]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0_gain\": 5,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -Wno-error=range p.json'
t 1 '' "p.json:3:16: warning: osc0_gain 5 lies outside 0 to 4, so the device gets 255 [-Wrange]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0_gain\": 5,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -Wno-duplicate -Wno-range -Wrange p.json'
t 1 '' "p.json:3:16: warning: osc0_gain 5 lies outside 0 to 4, so the device gets 255 [-Wrange]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0_gain\": 5,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -Wno-duplicate -Wno-error=range -Werror=range p.json'
t 1 '' "p.json:3:16: warning: osc0_gain 5 lies outside 0 to 4, so the device gets 255 [-Wrange]\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"osc0_gain\": 5,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -Wno-duplicate -Wno-range -Werror=range p.json'
# A note never fails, -Wno-error or not, and with -v it stands alone
t 0 '' "p.json:1:1: $level_note [-Wlevel-source]\ntarnvox-check: 0 errors, 0 warnings, 1 note\n"  'printf "[\n  \"a\"\n]\n" > p.json; tarnvox-check -v -Wno-not-object -Wno-error=level-source p.json'
# A NaN or an infinity is a class of its own, apart from the range; a
# comment or a trailing comma too, apart from text that is no JSON at all,
# and the members past them are still compared
t 1 '' "p.json:3:18: warning: osc0_detune NaN is no number that a law can scale, so the device gets 0 [-Wnon-finite]\n"  'printf "{\n  \"osc0_gain\": 5,\n  \"osc0_detune\": NaN,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -Wno-range p.json'
t 1 '' "p.json:2:16: warning: osc0_gain 5 lies outside 0 to 4, so the device gets 255 [-Wrange]\n"  'printf "{\n  \"osc0_gain\": 5,\n  \"osc0_detune\": NaN,\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -Wno-non-finite p.json'
t 1 '' "p.json:4:13: $unseen osc1_gain: its line starts with '/', not with its key [-Wunseen]\n"  'printf "{\n  // the lead of the demo\n  \"osc0_gain\": 1,\n  /* old */ \"osc1_gain\": 2,\n  \"voice_levelSource\": 1,\n}\n" > p.json; tarnvox-check -Wno-lenient-json p.json'
t 0 '' ''  'printf "{\n  \"osc0_gain\": 1, // the lead\n  \"voice_levelSource\": 1,\n}\n" > p.json; tarnvox-check -Wno-lenient-json p.json'
t 1 '' "p.json:2:19: warning: this is not JSON: a comment, which JSON does not allow; remove it [-Wnot-json]\n"  'printf "{\n  \"osc0_gain\": 1, // the lead\n  \x27name\x27: \"x\",\n  \"voice_levelSource\": 1\n}\n" > p.json; tarnvox-check -Wno-lenient-json p.json'
t 0 '' ''  ': > e.json; tarnvox-check -Wno-empty e.json'
t 1 '' "e.json:1:1: warning: the patch is empty, so it is not JSON, and the converter's table holds the older-patch default alone [-Wempty]\n"  ': > e.json; tarnvox-check -Wno-not-json -Wno-pairless e.json'
# The label's error can be silenced or let pass, for an assembler that takes
# more than the narrow rule
t 0 '' ''  'tarnvox-check -Wno-label --label 9bass check/node.json'
t 0 '' "check/node.json:1:1: error: the label '9bass' is not one the assembler takes: a label starts with a letter or an underscore and holds only letters, digits and underscores [-Wlabel]\n"  'tarnvox-check -Wno-error=label --label 9bass check/node.json'
# An unknown field, which the converter refuses the patch for, can be
# neither; the switches that keep it are taken
t 2 '' "tarnvox-check: '-Wno-unknown-field' cannot be given: the converter refuses the whole patch for what unknown-field reports, so it stays an error\nTry 'tarnvox-check --help'.\n"  'tarnvox-check -Wno-unknown-field bass.json'
t 2 '' "tarnvox-check: '-Wno-error=unknown-field' cannot be given: the converter refuses the whole patch for what unknown-field reports, so it stays an error\nTry 'tarnvox-check --help'.\n"  'tarnvox-check -Wno-error=unknown-field bass.json'
t 0 '' ''  'tarnvox-check -Wunknown-field -Werror=unknown-field check/node.json'
# Unknown names are refused before any patch is read, with a near name in
# the switch's own form
t 2 '' "tarnvox-check: unknown warning name 'rnage' in '-Wno-rnage'; did you mean '-Wno-range'?\nTry 'tarnvox-check --help'.\n"  'tarnvox-check -Wno-rnage bass.json'
t 2 '' "tarnvox-check: unknown warning name 'duplicat' in '-Wno-error=duplicat'; did you mean '-Wno-error=duplicate'?\nTry 'tarnvox-check --help'.\n"  'tarnvox-check bass.json -Wno-error=duplicat'
t 2 '' "tarnvox-check: unknown warning name 'bogus' in '-Wbogus'\nTry 'tarnvox-check --help'.\n"  'tarnvox-check -Wbogus bass.json'
t 2 '' "tarnvox-check: unknown warning name 'error' in '-Wno-error'\nTry 'tarnvox-check --help'.\n"  'tarnvox-check -Wno-error bass.json'

# Lines far into a patch, past the reader's first block of 64 KiB
t 1 '' "p.json:7005:3: error: unknown field 'bogus': the converter refuses the whole patch [-Wunknown-field]\n"  '{ echo "{"; echo "  \"tags\": ["; yes "    \"pad\"," | head -n 7000; echo "    \"warm\""; echo "  ],"; echo "  \"bogus\": 1,"; echo "  \"voice_levelSource\": 1"; echo "}"; } > p.json; tarnvox-check p.json'

# Several patches, standard input, --, and a patch that cannot be read, the
# patches after it checked all the same
t 1 '' "<stdin>:7:18: warning: osc0_active is true, $leaves_out; write 1 for true [-Wnot-a-number]\n"  'tarnvox-check check/node.json - < bass.json'
t 2 '' "tarnvox-check: cannot read missing.json: No such file or directory\np.json:1:1: $level_note [-Wlevel-source]\ntarnvox-check: 0 errors, 0 warnings, 1 note\n"  'printf "{\n  \"osc0_gain\": 1\n}\n" > p.json; tarnvox-check -v missing.json p.json'
t 2 '' 'tarnvox-check: cannot read .: Is a directory\n'  'tarnvox-check .'
t 0 '' ''  'cp check/node.json ./--explain; tarnvox-check -- --explain'

# The listing of --explain
t 1 @check_explain_bass.txt "bass.json:1:1: $level_note [-Wlevel-source]\nbass.json:7:18: warning: osc0_active is true, $leaves_out; write 1 for true [-Wnot-a-number]\ntarnvox-check: 0 errors, 1 warning, 1 note\n"  'tarnvox-check --explain bass.json'
t 1 @check_explain_mixed.txt "p.json:3:3: error: unknown field 'bogus': the converter refuses the whole patch [-Wunknown-field]\np.json:6:3: warning: 'osc0_gain' comes again [-Wduplicate]\np.json:2:3: note: the earlier 'osc0_gain' is here\ntarnvox-check: 1 error, 1 warning, 1 note\n"  'printf "{\n  \"osc0_gain\": 1,\n  \"bogus\": 2,\n\n  \"x\": \"%s\",\n  \"osc0_gain\": 2\n}" "$(printf "%200s" "" | tr " " y)" > p.json; tarnvox-check --explain p.json'

# Lines with a tab or starting with a byte from 0x7F up, shown as they
# stand; a row followed by a passed-over and an unknown field is still the
# row's last line
t 1 @check_explain_bytes.txt "p.json:1:1: $level_note [-Wlevel-source]\np.json:3:1: warning: this is not JSON: missing a name for object member [-Wnot-json]\ntarnvox-check: 0 errors, 1 warning, 1 note\n"  'printf "{\n\t\"osc0_waveform\":\t2,\n\x7F\n\xC3\xA9 x\n}\n" > p.json; tarnvox-check --explain p.json'
t 1 @check_explain_passed_over.txt "p.json:5:3: error: unknown field 'bogus': the converter refuses the whole patch [-Wunknown-field]\ntarnvox-check: 1 error, 0 warnings, 0 notes\n"  'printf "{\n  \"osc0_waveform\": 2,\n  \"master_volume\": 1,\n  \"osc0_gain\": 1,\n  \"bogus\": 3\n}\n" > p.json; tarnvox-check --explain p.json'

# Usage
t 2 '' "tarnvox-check: no patch named\nTry 'tarnvox-check --help'.\n"  'tarnvox-check'
t 2 '' "tarnvox-check: unknown option '--lable'\nTry 'tarnvox-check --help'.\n"  'tarnvox-check --lable x bass.json'
t 2 '' "tarnvox-check: --label needs a name\nTry 'tarnvox-check --help'.\n"  'tarnvox-check bass.json --label'
t 0 'tarnvox-check 1.0.0\n' ''  'tarnvox-check --version'
# (the help into a file: a reader that stops after its first line would end
# the run by SIGPIPE at its second write)
t 0 'Usage: tarnvox-check [options] <patch.json>...\n' ''  'tarnvox-check --help > help; status=$?; head -n 1 help; exit $status'
t 2 '' "tarnvox-check: cannot write standard output\n"  'tarnvox-check --explain check/node.json > /dev/full'
