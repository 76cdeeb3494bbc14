// What --fix makes of a patch: each layout that the converter misreads,
// laid out as a table of cases; what layout cannot mend, left alone; and a
// differential test that holds the result against patches generated in
// every layout, and against a table worked out from what their JSON means.
#include "check/patch_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/line_format.h"
#include "check/json_reading.h"
#include "check/patch_check.h"
#include "params/mapping_table.h"
#include "params/scaling.h"
#include "reading/level_source_default.h"
#include "reading/patch_reader.h"
#include "test_streams.h"

namespace {

using std::string_literals::operator""s;

struct LayoutCase {
  const char* name;
  std::string patch;
  std::string laidOut;
};

// Each layout class that the converter misreads, with the layout worked
// out by hand.
TEST(PatchLayout, LaysOutEveryMisreadLayout) {
  const std::string pair = "{\n  \"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}\n";
  const std::vector<LayoutCase> cases = {
      {"minified", "{\"osc0_gain\":1,\"voice_levelSource\":1}", pair},
      {"a member after the brace", "{\"osc0_gain\": 1,\n  \"voice_levelSource\": 1\n}\n", pair},
      {"two members on a line", "{\n  \"osc0_gain\": 1, \"voice_levelSource\": 1\n}\n", pair},
      {"a number on the next line", "{\n  \"osc0_gain\":\n    1,\n  \"voice_levelSource\": 1}",
       pair},
      {"comma first", "{ \"osc0_gain\": 1\n, \"voice_levelSource\": 1\n}\n", pair},
      {"carriage returns alone", "{\r  \"osc0_gain\": 1,\r  \"voice_levelSource\": 1\r}\r", pair},
      {"CRLF", "{\r\n  \"osc0_gain\": 1,\r\n  \"voice_levelSource\": 1\r\n}\r\n", pair},
      {"tabs and no final newline", "{\n\t\"osc0_gain\":\t1,\n\t\"voice_levelSource\": 1\n}", pair},
      {"a byte order mark", "\xEF\xBB\xBF" + pair, pair},
      {"white space around the root", "\n \n" + pair + "\n\n  ", pair},
      {"UTF-16, little end first, with its mark",
       "\xFF\xFE{\0\"\0o\0s\0c\0"
       "0\0_\0g\0a\0i\0n\0\"\0:\0"
       "1\0,\0\"\0v\0o\0i\0c\0e\0_\0l\0e\0v\0e\0"
       "l\0S\0o\0u\0r\0c\0e\0\"\0:\0"
       "1\0}\0"s,
       pair},
      {"UTF-16, big end first, without a mark",
       "\0{\0\"\0o\0s\0c\0"
       "0\0_\0g\0a\0i\0n\0\"\0:\0"
       "1\0,\0\"\0v\0o\0i\0c\0e\0_\0l\0e\0v\0e\0l"
       "\0S\0o\0u\0r\0c\0e\0\"\0:\0"
       "1\0}"s,
       pair},
      // U+00E9 and U+1F3B9, a pair of surrogates, in UTF-16 and in UTF-8.
      {"UTF-16 beyond ASCII", "\xFF\xFE{\0\"\0\xE9\0\"\0:\0\"\0\x3C\xD8\xB9\xDF\"\0}\0"s,
       "{\n  \"\xC3\xA9\": \"\xF0\x9F\x8E\xB9\"\n}\n"},
      {"a nested object spread over lines",
       "{\n  \"meta\": {\n    \"version\": 3,\n    \"list\": [\n      1,\n      2\n    ]\n  },\n"
       "  \"osc0_gain\": 1\n}\n",
       "{\n  \"meta\": {\"version\": 3, \"list\": [1, 2]},\n  \"osc0_gain\": 1\n}\n"},
      {"nested values minified", "{\"a\":{\"b\":[],\"c\":{}},\"d\":[[1,{\"e\":null}]]}",
       "{\n  \"a\": {\"b\": [], \"c\": {}},\n  \"d\": [[1, {\"e\": null}]]\n}\n"},
      // Escapes, number spellings, a duplicate and an unknown field keep
      // their bytes and their order: layout mends none of them.
      {"bytes kept",
       "{\"osc0\\u005fgain\":1E+2,\"s\":\"a\\\"b\\\\\",\"x\":-0.50e-0,\"osc0_gain\":1e400,"
       "\"s\":\"{\\\"q\\\": 1,\\n}\",\"bogus\":NaN,\"t\":[\"],\\\"\"]}",
       "{\n  \"osc0\\u005fgain\": 1E+2,\n  \"s\": \"a\\\"b\\\\\",\n  \"x\": -0.50e-0,\n"
       "  \"osc0_gain\": 1e400,\n  \"s\": \"{\\\"q\\\": 1,\\n}\",\n  \"bogus\": NaN,\n"
       "  \"t\": [\"],\\\"\"]\n}\n"},
      {"an empty object", " { \n } ", "{}\n"},
  };
  for (const LayoutCase& each : cases) {
    const Layout layout = layOutPatch(each.patch);
    EXPECT_EQ(layout.verdict, LayoutVerdict::LaidOut) << each.name;
    EXPECT_EQ(layout.text, each.laidOut) << each.name;
    EXPECT_EQ(layOutPatch(layout.text).verdict, LayoutVerdict::AlreadyLaidOut) << each.name;
  }
}

TEST(PatchLayout, LeavesAloneWhatLayoutCannotMend) {
  const struct {
    const char* name;
    std::string patch;
    LayoutVerdict verdict;
  } cases[] = {
      {"laid out already", "{\n  \"osc0_gain\": 1,\n  \"t\": [1, 2]\n}\n",
       LayoutVerdict::AlreadyLaidOut},
      {"empty and laid out already", "{}\n", LayoutVerdict::AlreadyLaidOut},
      {"an empty file", "", LayoutVerdict::NotJson},
      {"white space alone", " \n", LayoutVerdict::NotJson},
      {"a trailing comma", "{\"osc0_gain\": 1,}", LayoutVerdict::NotJson},
      {"a comment", "{\"osc0_gain\": 1 // loud\n}", LayoutVerdict::NotJson},
      {"a decimal comma", "{\"osc0_gain\": 0,5}", LayoutVerdict::NotJson},
      {"text after the root", "{\"osc0_gain\": 1} x", LayoutVerdict::NotJson},
      {"a NUL byte", "{\"osc0_gain\": 1}\0"s, LayoutVerdict::NotJson},
      {"an array", "[{\"osc0_gain\": 1}]", LayoutVerdict::NotObject},
      {"a number", "1", LayoutVerdict::NotObject},
      {"UTF-16 with a lone high surrogate",
       "\xFF\xFE{\0\"\0\x3C\xD8\"\0:\0"
       "1\0}\0"s,
       LayoutVerdict::BadUtf16},
      {"UTF-16 with a lone low surrogate",
       "\xFE\xFF\0{\0\"\xDF\xB9\0\"\0:\0"
       "1\0}"s,
       LayoutVerdict::BadUtf16},
      {"UTF-16 ending in a high surrogate", "\xFF\xFE{\0\x3C\xD8"s, LayoutVerdict::BadUtf16},
      {"UTF-16 of an odd length", "\xFF\xFE{\0}\0\n"s, LayoutVerdict::BadUtf16},
  };
  for (const auto& each : cases) {
    const Layout layout = layOutPatch(each.patch);
    EXPECT_EQ(layout.verdict, each.verdict) << each.name;
    EXPECT_EQ(layout.text, "") << each.name;
  }
}

// What layoutCanMend says of a patch laid out, against what the checker
// finds in it: at either side of each limit, a key of 0, 1, 127 and 128
// bytes, one with an escaped quote, and numbers that end at the last
// character of the line that the converter reads, or one past it.
TEST(PatchLayout, TellsWhatLayoutCannotMendAsTheCheckerFindsIt) {
  std::vector<std::string> keys = {
      "", "k", std::string(127, 'k'), std::string(128, 'k'), "a\\\"b", "osc0_gain"};
  for (const std::string& key : keys) {
    for (std::size_t lineEnd = kMaxScanChars - 2; lineEnd <= kMaxScanChars + 2; ++lineEnd) {
      // "KEY": 0.00...1 from the key's quote, ending `lineEnd` characters on.
      const std::size_t digits = lineEnd > key.size() + 7 ? lineEnd - key.size() - 7 : 1;
      const std::string number = "0." + std::string(digits, '0') + "1";
      for (const std::string& value : {number, "\"" + number + "\""}) {
        const std::string patch =
            "{\n  \"" + key + "\": " + value + ",\n  \"voice_levelSource\": 1\n}\n";
        bool layoutFinding = false;
        for (const Finding& finding : checkPatch(patch).findings) {
          layoutFinding = layoutFinding || ruleRow(finding.main.rule).byLayout;
        }
        EXPECT_EQ(layoutCanMend(readJson(patch)), !layoutFinding)
            << "a key of " << key.size() << " bytes, " << value.size() << " bytes of value";
      }
    }
  }
}

// A JSON value of a generated patch, as a tree, so that it can be written
// in any layout.
struct Node {
  JsonKind kind = JsonKind::Null;
  std::string text;                                   // a scalar's bytes
  std::vector<std::pair<std::string, Node>> members;  // an object's, keys raw
  std::vector<Node> elements;                         // an array's
};

struct GeneratedMember {
  std::string rawKey;  // between the quotes, escapes kept
  std::string key;     // as JSON means it
  Node value;
};

struct Generated {
  std::vector<GeneratedMember> members;
  // Whether the converter can read every member as the JSON means it once
  // it is laid out: no escaped key, no key twice, no number beyond range.
  bool plain = true;
};

// How the white space between two tokens is chosen.
enum class Spacing { Minified, Canonical, Pretty, Tabs, Chaos, ReturnsAlone };

class Writer {
 public:
  Writer(Spacing spacing, std::mt19937& random) : spacing_(spacing), random_(random) {}

  std::string patch(const Generated& generated) {
    out_.clear();
    out_ += '{';
    for (std::size_t i = 0; i < generated.members.size(); ++i) {
      if (i != 0) {
        between(1, ",");
      }
      const GeneratedMember& member = generated.members[i];
      between(1, "");
      out_ += '"' + member.rawKey + '"';
      afterKey(1);
      value(member.value, 1);
    }
    between(0, "");
    out_ += "}";
    between(0, "");
    return out_;
  }

 private:
  // The one layout of a nested value that --fix gives, worked out here.
  static std::string canonical(const Node& node) {
    switch (node.kind) {
      case JsonKind::Object: {
        std::string text = "{";
        for (const auto& [key, child] : node.members) {
          text += (text.size() > 1 ? ", \"" : "\"") + key + "\": " + canonical(child);
        }
        return text + "}";
      }
      case JsonKind::Array: {
        std::string text = "[";
        for (const Node& child : node.elements) {
          text += (text.size() > 1 ? ", " : "") + canonical(child);
        }
        return text + "]";
      }
      case JsonKind::Number:
      case JsonKind::True:
      case JsonKind::False:
      case JsonKind::Null:
      case JsonKind::String:
        return node.text;
    }
    return node.text;
  }

 public:
  static std::string laidOut(const Generated& generated) {
    if (generated.members.empty()) {
      return "{}\n";
    }
    std::string text = "{\n";
    for (std::size_t i = 0; i < generated.members.size(); ++i) {
      const GeneratedMember& member = generated.members[i];
      text += "  \"" + member.rawKey + "\": " + canonical(member.value) +
              (i + 1 < generated.members.size() ? ",\n" : "\n");
    }
    return text + "}\n";
  }

 private:
  void value(const Node& node, int depth) {
    switch (node.kind) {
      case JsonKind::Object:
        out_ += '{';
        for (std::size_t i = 0; i < node.members.size(); ++i) {
          if (i != 0) {
            between(depth + 1, ",");
          }
          between(depth + 1, "");
          out_ += '"' + node.members[i].first + '"';
          afterKey(depth + 1);
          value(node.members[i].second, depth + 1);
        }
        between(node.members.empty() ? -1 : depth, "");
        out_ += '}';
        return;
      case JsonKind::Array:
        out_ += '[';
        for (std::size_t i = 0; i < node.elements.size(); ++i) {
          if (i != 0) {
            between(depth + 1, ",");
          }
          between(depth + 1, "");
          value(node.elements[i], depth + 1);
        }
        between(node.elements.empty() ? -1 : depth, "");
        out_ += ']';
        return;
      case JsonKind::Number:
      case JsonKind::True:
      case JsonKind::False:
      case JsonKind::Null:
      case JsonKind::String:
        out_ += node.text;
        return;
    }
  }

  // White space, then `separator`: a line end and the indent of `depth`
  // where the layout breaks lines (none inside an empty value, depth -1).
  void between(int depth, const char* separator) {
    out_ += separator;
    switch (spacing_) {
      case Spacing::Minified:
        return;
      case Spacing::Canonical:
        out_ += *separator != '\0' ? " " : "";
        return;
      case Spacing::Pretty:
      case Spacing::Tabs:
      case Spacing::ReturnsAlone:
        if (*separator == '\0' && depth >= 0) {
          out_ += spacing_ == Spacing::ReturnsAlone ? "\r" : "\n";
          out_ += spacing_ == Spacing::Tabs ? std::string(static_cast<std::size_t>(depth), '\t')
                                            : std::string(2 * static_cast<std::size_t>(depth), ' ');
        }
        return;
      case Spacing::Chaos: {
        static const char* const kSpaces[] = {"", "", " ", "\n", "\t", "\r\n", "\r", "\n    "};
        std::uniform_int_distribution<std::size_t> space(0, std::size(kSpaces) - 1);
        out_ += kSpaces[space(random_)];
        return;
      }
    }
  }

  void afterKey(int depth) {
    switch (spacing_) {
      case Spacing::Chaos:
        between(depth, "");
        out_ += ':';
        between(depth, "");
        return;
      case Spacing::Minified:
        out_ += ':';
        return;
      case Spacing::Canonical:
      case Spacing::Pretty:
      case Spacing::Tabs:
      case Spacing::ReturnsAlone:
        out_ += ": ";
        return;
    }
  }

  Spacing spacing_;
  std::mt19937& random_;
  std::string out_;
};

template <typename Items>
const auto& pick(const Items& from, std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> at(0, from.size() - 1);
  return from[at(random)];
}

bool chance(std::mt19937& random, int percent) {
  std::uniform_int_distribution<int> roll(0, 99);
  return roll(random) < percent;
}

Node scalar(JsonKind kind, std::string text) { return Node{kind, std::move(text), {}, {}}; }

Node generatedValue(std::mt19937& random, int depth, bool plain) {
  static const std::vector<std::string> kNumbers = {"1",  "-600", "0.5",  "1e3",    "1E+2",
                                                    "-0", "2.50", "1000", "0.25e-1"};
  static const std::vector<std::string> kStrings = {"\"x\"",
                                                    "\"\"",
                                                    "\"a\\\"b\"",
                                                    "\"\\\\\"",
                                                    "\"\\u00e9\"",
                                                    "\"\xC3\xA9\"",
                                                    "\"{\\\"osc0_gain\\\": 1,\\n}\"",
                                                    "\"\\ud800\"",
                                                    "\"  spaced  \""};
  std::uniform_int_distribution<int> kind(0, depth < 3 ? 9 : 6);
  switch (kind(random)) {
    case 0:
    case 1:
    case 2:
      return scalar(JsonKind::Number,
                    plain || !chance(random, 20) ? pick(kNumbers, random) : "1e400");
    case 3:
      return scalar(JsonKind::String, pick(kStrings, random));
    case 4:
      return scalar(JsonKind::True, "true");
    case 5:
      return scalar(JsonKind::False, "false");
    case 6:
      return scalar(JsonKind::Null, "null");
    case 7:
    case 8: {
      Node object{JsonKind::Object, "", {}, {}};
      std::uniform_int_distribution<int> count(0, 4);
      for (int n = count(random); n > 0; --n) {
        object.members.emplace_back(std::string(pick(mappings, random).name),
                                    generatedValue(random, depth + 1, plain));
      }
      return object;
    }
    default: {
      Node array{JsonKind::Array, "", {}, {}};
      std::uniform_int_distribution<int> count(0, 4);
      for (int n = count(random); n > 0; --n) {
        array.elements.push_back(generatedValue(random, depth + 1, plain));
      }
      return array;
    }
  }
}

// Members of every kind: parameters, the fields passed over, unknown and
// misspelt ones, nested values holding parameters; with `plain` false also
// keys in escapes, keys twice and numbers beyond a double's range.
Generated generatedPatch(std::mt19937& random) {
  Generated generated;
  generated.plain = chance(random, 50);
  struct Key {
    std::string raw;
    std::string meant;
  };
  std::vector<Key> keys(mappings.size());
  std::transform(mappings.begin(), mappings.end(), keys.begin(), [](const MappingRow& row) {
    return Key{std::string(row.name), std::string(row.name)};
  });
  keys.push_back({"master_volume", "master_volume"});
  keys.push_back({"name", "name"});
  keys.push_back({"osc0_gian", "osc0_gian"});
  keys.push_back({"bogus", "bogus"});
  keys.push_back({"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"});
  const std::vector<Key> escaped = {
      {"osc0\\u005fgain", "osc0_gain"}, {"k\\u0041", "kA"}, {"a\\\"b", "a\"b"}};
  std::uniform_int_distribution<int> count(0, 12);
  for (int n = count(random); n > 0; --n) {
    Key key = pick(keys, random);
    if (!generated.plain && chance(random, 15)) {
      key = pick(escaped, random);
    }
    const bool again = std::any_of(generated.members.begin(), generated.members.end(),
                                   [&key](const GeneratedMember& m) { return m.key == key.meant; });
    if (again && generated.plain) {
      continue;
    }
    // A key with an escaped quote is one the converter cannot read: it
    // holds only strings here, which the converter passes over anyway.
    Node value = key.raw == "a\\\"b" ? scalar(JsonKind::String, "\"s\"")
                                     : generatedValue(random, 1, generated.plain);
    generated.members.push_back({key.raw, key.meant, std::move(value)});
  }
  return generated;
}

// The table that the JSON of `generated` means, worked out from the
// generator's own members: for each parameter its last value, where that is
// a number, scaled by its law; and the older-patch default.
PatchValues meantTable(const Generated& generated) {
  std::map<std::string, std::optional<double>> last;
  for (const GeneratedMember& member : generated.members) {
    last[member.key] = member.value.kind == JsonKind::Number
                           ? std::optional<double>(std::strtod(member.value.text.c_str(), nullptr))
                           : std::nullopt;
  }
  PatchValues values;
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    const MappingRow& row = mappings[position];
    const auto found = last.find(std::string(row.name));
    if (found != last.end() && found->second) {
      values.rows[position] = {scaleValue(row.kind, row.low, row.high, *found->second), true};
    }
  }
  applyLevelSourceDefault(values);
  return values;
}

long long meantUnknownFields(const Generated& generated) {
  return std::count_if(generated.members.begin(), generated.members.end(),
                       [](const GeneratedMember& member) {
                         return member.value.kind == JsonKind::Number &&
                                !findMappingByName(member.key) && !isIgnoredField(member.key);
                       });
}

struct Converted {
  PatchValues values;
  long long unknownFields = 0;
};

Converted converted(const std::string& text) {
  Converted result;
  const FilePtr patch = streamOf(text);
  const FilePtr messages = emptyStream();
  result.unknownFields = readPatch(patch.get(), "p.json", result.values, messages.get());
  applyLevelSourceDefault(result.values);
  return result;
}

bool sameTable(const PatchValues& a, const PatchValues& b) {
  for (std::size_t position = 0; position < kMappingCount; ++position) {
    if (a.rows[position].isSet != b.rows[position].isSet ||
        (a.rows[position].isSet && a.rows[position].value != b.rows[position].value)) {
      return false;
    }
  }
  return a.defaultedRow == b.defaultedRow;
}

void expectNoLayoutFinding(const std::string& text, const std::string& what) {
  for (const Finding& finding : checkPatch(text).findings) {
    EXPECT_FALSE(ruleRow(finding.main.rule).byLayout) << what << ": " << finding.main.text;
  }
}

std::string asUtf16(const std::string& utf8, bool bigEndian) {
  std::string out = bigEndian ? "" : "\xFF\xFE";
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned point = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
      point = point << 6U | (static_cast<unsigned char>(utf8[at + i]) & 0x3FU);
    }
    at += length;
    std::vector<unsigned> units;
    if (point >= 0x10000) {
      units = {0xD800 + ((point - 0x10000) >> 10U), 0xDC00 + ((point - 0x10000) & 0x3FFU)};
    } else {
      units = {point};
    }
    for (const unsigned unit : units) {
      const char high = static_cast<char>(unit >> 8U);
      const char low = static_cast<char>(unit & 0xFFU);
      out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
  }
  return out;
}

// Every layout of a generated patch gives the one layout worked out by the
// writer above; in it the converter misses nothing, and where the JSON is
// plain its table is the table that the JSON means.
TEST(FixDifferential, GeneratedPatchesInEveryLayout) {
  std::mt19937 random(25);  // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must repeat
  const Spacing spacings[] = {Spacing::Minified, Spacing::Canonical, Spacing::Pretty,
                              Spacing::Tabs,     Spacing::Chaos,     Spacing::ReturnsAlone};
  int compared = 0;
  for (int round = 0; round < 600; ++round) {
    const Generated generated = generatedPatch(random);
    const std::string expected = Writer::laidOut(generated);
    for (const Spacing spacing : spacings) {
      Writer writer(spacing, random);
      std::string patch = writer.patch(generated);
      const std::string what = "round " + std::to_string(round) + ": " + patch;
      if (chance(random, 10)) {
        patch = "\xEF\xBB\xBF" + patch;
      } else if (chance(random, 10)) {
        patch = asUtf16(patch, chance(random, 50));
      }
      const Layout layout = layOutPatch(patch);
      ASSERT_TRUE(layout.verdict == LayoutVerdict::LaidOut ||
                  layout.verdict == LayoutVerdict::AlreadyLaidOut)
          << what;
      const std::string& text = layout.verdict == LayoutVerdict::LaidOut ? layout.text : patch;
      EXPECT_EQ(text, expected) << what;
      EXPECT_TRUE(layoutCanMend(readJson(patch))) << what;
      expectNoLayoutFinding(text, what);
      if (generated.plain) {
        const Converted table = converted(text);
        EXPECT_EQ(table.unknownFields, meantUnknownFields(generated)) << what;
        EXPECT_TRUE(sameTable(table.values, meantTable(generated))) << what;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

// Over the fuzz corpus and its mutations: what is laid out reads as the
// same JSON, member by member, is laid out already, and gives no finding of
// layout where no key or number holds what a layout cannot mend.
TEST(FixDifferential, FuzzCorpusAndMutations) {
  std::mt19937 random(2525);  // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must repeat
  int laidOut = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TARNVOX_FUZZ_CORPUS)) {
    const std::string text = contentsOfFile(entry.path());
    for (int round = 0; round < 200; ++round) {
      std::string patch = text;
      if (round != 0 && !patch.empty()) {
        std::uniform_int_distribution<std::size_t> at(0, patch.size() - 1);
        const char* const bytes = " \n\r\t{}[],:\"0";
        std::uniform_int_distribution<std::size_t> byte(0, std::strlen(bytes) - 1);
        // Half the time a byte changes; half the time white space comes in,
        // which mostly leaves JSON that is laid out otherwise.
        if (chance(random, 50)) {
          patch[at(random)] = bytes[byte(random)];
        } else {
          patch.insert(at(random), 1, bytes[byte(random) % 4]);
        }
      }
      const std::string what = entry.path().string() + " round " + std::to_string(round);
      const Layout layout = layOutPatch(patch);
      if (layout.verdict != LayoutVerdict::LaidOut) {
        continue;
      }
      ++laidOut;
      EXPECT_EQ(layOutPatch(layout.text).verdict, LayoutVerdict::AlreadyLaidOut) << what;
      const JsonReading before = readJson(patch);
      if (layoutCanMend(before)) {
        expectNoLayoutFinding(layout.text, what);
      }
      const JsonReading after = readJson(layout.text);
      ASSERT_EQ(after.members.size(), before.members.size()) << what;
      for (std::size_t i = 0; i < before.members.size(); ++i) {
        const JsonMember& was = before.members[i];
        const JsonMember& now = after.members[i];
        EXPECT_EQ(now.rawKey, was.rawKey) << what;
        EXPECT_EQ(now.kind, was.kind) << what;
        if (was.kind != JsonKind::Object && was.kind != JsonKind::Array) {
          EXPECT_EQ(layout.text.substr(now.valueOffset, now.valueEnd - now.valueOffset),
                    patch.substr(was.valueOffset, was.valueEnd - was.valueOffset))
              << what;
        }
      }
    }
  }
  EXPECT_GT(laidOut, 0);
}

}  // namespace
