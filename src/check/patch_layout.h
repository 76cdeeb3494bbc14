// The layout that --fix gives a patch, in which the converter, reading one
// line at a time, reads just what the JSON means: the root object's members
// one a line, in their order, each nested value whole on its member's line.
// Keys and values keep their bytes, escapes and number spellings included;
// only the white space between them changes, and a byte order mark goes.
#pragma once

#include <string>
#include <string_view>

#include "check/json_reading.h"

enum class LayoutVerdict {
  LaidOut,         // `text` holds the patch laid out anew
  AlreadyLaidOut,  // the patch is laid out so already, to the byte
  NotJson,         // left as it is: it is not JSON, or only leniently
  NotObject,       // left as it is: JSON, but its root is no object
  BadUtf16,        // left as it is: UTF-16 with a unit that pairs with nothing
};

struct Layout {
  LayoutVerdict verdict = LayoutVerdict::NotJson;
  std::string text;  // for LaidOut
};

// Lays out `patch`, a whole patch: UTF-8, with a byte order mark or
// without, or UTF-16 (told by its byte order mark or by the zero byte of
// its first character), which comes out as UTF-8.
Layout layOutPatch(std::string_view patch);

// The same, where `reading` is readJson(patch), as the check of the patch
// read it: a UTF-8 patch is laid out from it, so that it is read once.
Layout layOutPatch(std::string_view patch, const JsonReading& reading);

// Whether the layout can put `member`, of a root object read as JSON,
// where the converter reads it as JSON does: not a number, or one under a
// key that is not empty and holds no escaped quote and, for a parameter,
// short enough to be read whole from its line.
bool layoutCanMend(const JsonMember& member);

// Whether it can so put every member of `reading`. Laid out, a patch for
// which this holds gives none of the findings that rules mark byLayout.
bool layoutCanMend(const JsonReading& reading);
