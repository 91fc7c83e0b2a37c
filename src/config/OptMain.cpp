/*
 * Reads the edition descriptor one key per call, with a built-in default for each missing key. The
 * wdx variants look up a second key whose default is the plain value.
 */
#include "config/OptMain.h"

TMainProgInfo::TMainProgInfo(std::string iniFileName)
    : CfgUtil::TConfigFile(std::move(iniFileName), /*autoSync=*/false, /*scrambled=*/true) {}

int TMainProgInfo::EditionCode() {
  return ReadInteger("M01", 0);
}
int TMainProgInfo::ProgramVersion() {
  return ReadInteger("M02", 700);
}
std::string TMainProgInfo::DiscWord() {
  return ReadString("M04", "DISC");
}
std::string TMainProgInfo::ProductName(bool wdx) {
  const std::string plain = ReadString("M06", "VANTORA");
  // With wdx and no M16, the M06 value is used, or its default when M06 is missing too.
  return wdx ? ReadString("M16", plain) : plain;
}
std::string TMainProgInfo::AboutLine1(bool wdx) {
  const std::string plain = ReadString("M07", "");
  return wdx ? ReadString("M17", plain) : plain;
}
std::string TMainProgInfo::AboutLine2(bool wdx) {
  const std::string plain = ReadString("M08", "");
  return wdx ? ReadString("M18", plain) : plain;
}
std::string TMainProgInfo::Title(bool wdx) {
  // Unlike the other pairs, M19 does not fall back to M09; each key has its own default.
  return wdx ? ReadString("M19", "Vantora 7") : ReadString("M09", "Vantora 7");
}
std::string TMainProgInfo::FamilyName(int family) {
  // Families 3 and 4 read M13 and M12, out of key order; any other family gives "" without a read.
  switch (family) {
    case 1:
      return ReadString("M10", "");
    case 2:
      return ReadString("M11", "TEK");
    case 3:
      return ReadString("M13", "DUX");
    case 4:
      return ReadString("M12", "KARN");
    case 5:
      return ReadString("M14", "HALO");
    default:
      return "";
  }
}
std::string TMainProgInfo::ReportConfigText() {
  return ReadString("M15", "");
}
