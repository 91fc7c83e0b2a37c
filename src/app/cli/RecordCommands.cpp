#include "app/cli/RecordCommands.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/cli/JsonWriter.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/OsError.h"
#include "records/CrcU.h"
#include "records/VtaRec.h"

namespace cli {

namespace {

constexpr int32_t kSecondsPerDay = 86400;

// The image in `path`, or nullopt after one error line on `err`.
std::optional<TRecImage> ReadImage(const std::string& path, std::ostream& err) {
  std::optional<std::string> bytes;
  try {
    bytes = platform::ReadWholeFile(path);
  } catch (const platform::EOSError& e) {
    PrintError(err, e.what());
    return std::nullopt;
  }
  if (!bytes) {
    PrintError(err, path + ": no such file");
    return std::nullopt;
  }
  std::optional<TRecImage> image = TRecImage::FromBytes(*bytes);
  if (!image) {
    PrintError(err, path + ": not a record image (" + std::to_string(bytes->size()) +
                        " bytes, expected " + std::to_string(kRecImageSize) + ")");
  }
  return image;
}

std::string IsoText(const TStamp& stamp) {
  if (stamp.Day < 1 || stamp.Day > platform::kMaxDayOrdinal || stamp.Second < 0 ||
      stamp.Second >= kSecondsPerDay) {
    return "";
  }
  int year = 0, month = 0, day = 0;
  platform::DateFromOrdinal(stamp.Day, year, month, day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                stamp.Second / 3600, stamp.Second / 60 % 60, stamp.Second % 60);
  return text;
}

void WriteStamp(TJsonWriter& json, std::string_view key, const TStamp& stamp) {
  json.Key(key);
  json.BeginObject(/*inlineLayout=*/true);
  json.Key("day");
  json.Number(stamp.Day);
  json.Key("second");
  json.Number(stamp.Second);
  json.Key("iso");
  json.String(IsoText(stamp));
  json.EndObject();
}

void WriteText(TJsonWriter& json, std::string_view key, const TRecImage& image, std::size_t offset,
               std::size_t capacity) {
  json.Key(key);
  json.String(platform::Utf16ToUtf8(image.TextUnits(offset, capacity)));
}

std::string SexText(uint8_t sex) {
  if (sex == 1) return "M";
  if (sex == 0) return "F";
  return std::to_string(sex);
}

int Show(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<TRecImage> read = ReadImage(args[0], err);
  if (!read) return kExitUsage;
  const TRecImage& image = *read;

  TJsonWriter json(out);
  json.BeginObject();
  json.Key("kind");
  json.Number(image.Kind());
  json.Key("recid");
  json.String(image.RecID().KeyText());
  json.Key("prog_no");
  json.Number(image.ProgNo());
  WriteText(json, "first_name", image, RecOffset::kFirstName, RecCapacity::kFirstName);
  WriteText(json, "last_name", image, RecOffset::kLastName, RecCapacity::kLastName);
  WriteText(json, "company", image, RecOffset::kCompany, RecCapacity::kCompany);
  WriteText(json, "position", image, RecOffset::kPosition, RecCapacity::kPosition);
  json.Key("sex");
  json.String(SexText(image.Sex()));
  json.Key("company_no");
  json.Number(image.CompanyNo());
  json.Key("dept_no");
  json.Number(image.DeptNo());
  WriteText(json, "search_codes", image, RecOffset::kSearchCodes, RecCapacity::kSearchCodes);
  json.Key("seeds");
  json.BeginArray();
  for (int i = 0; i < kSeedCount; ++i) json.Number(image.Seed(i));
  json.EndArray();
  WriteStamp(json, "created", image.DateTime());
  WriteStamp(json, "last_edited", image.LastEdited());
  json.Key("status");
  json.Number(image.Status());
  json.Key("block_type");
  json.Number(image.BlockType());
  json.Key("creator");
  json.String(image.Creator().KeyText());
  json.Key("tag_id");
  json.String(image.TagID().KeyText());
  json.Key("crc_stored");
  json.Number(image.CRC());
  json.Key("crc_computed");
  json.Number(CrcU::ComputeChecksum(image));
  json.Key("valid");
  json.Bool(CrcU::VerifyRecord(image));
  json.Key("block");
  json.BeginArray();
  for (std::size_t i = RecOffset::kBlock; i < kRecImageSize; ++i) json.Number(image.U8(i));
  json.EndArray();
  json.EndObject();
  json.Finish();
  return kExitOk;
}

int Seal(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
  const std::string& path = args[0];
  std::optional<TRecImage> image = ReadImage(path, err);
  if (!image) return kExitUsage;
  if (image->Kind() != kKindRespondent) {
    PrintError(err, path + ": record kind " + std::to_string(image->Kind()) +
                        " is not a respondent record (kind 1)");
    return kExitUsage;
  }
  CrcU::SealRecord(*image);
  platform::WriteFileAtomic(path, image->ToBytes());
  return kExitOk;
}

constexpr TCommand kCommands[] = {
    {"record show", "FILE", "print a 1024-byte record image as JSON", 1, &Show},
    {"record seal", "FILE", "compute and store a respondent record's checksum", 1, &Seal},
};

}  // namespace

std::span<const TCommand> RecordCommands() {
  return kCommands;
}

}  // namespace cli
