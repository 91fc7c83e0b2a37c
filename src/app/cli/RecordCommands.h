#pragma once
// The "record" verbs: look at and seal one 1024-byte record image file.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

// record show FILE: prints the image as one JSON object (respondent layout,
// whatever the kind byte says). Stored values are printed as they are: text
// fields are their stored UTF-16 units up to the first 0 unit, in UTF-8; "sex"
// is "M" for 1, "F" for 0 and the stored number in decimal for anything else;
// "iso" reads the stored day as a day ordinal without normalising an older-form
// day, and is "" when the day is outside 0001-01-01..9999-12-31 or the second
// outside 0..86399; "crc_stored" is the whole 32-bit word at 334; "valid"
// follows the kind's rule (kinds other than 1 and 2 always count as valid).
//
// After "block" come "instrument_set" (the set of the record's program in the
// installed catalogue, 0 when there is no installation or no such program)
// and "scores": the stored scores of each questionnaire the record's layout
// holds, keyed "ORB", "RHO", "HAB" (set 5: "HAB_present", "HAB_ideal"),
// "TEK", "GAM1", "AXIO" (names of the members in the usage text). The layout
// is the catalogue's set when its block type matches the stored one;
// otherwise the block type alone decides (block type 1 shows both "ORB" and
// "RHO", block type 7 both "GAM1" and "RHO").
//
// record seal FILE: computes the checksum of a respondent image and rewrites
// the file atomically.
//
// A missing file, a folder, a device or other non-regular file, one that is
// not exactly 1024 bytes (a larger one is refused before anything is read), or
// (for seal) one that is not a respondent record gives one line naming the
// file on standard error and exit code 2; nothing is written. A seal whose
// write fails (a full disk, a file-size limit) exits 1 and leaves the file as
// it was.
std::span<const TCommand> RecordCommands();

}  // namespace cli
