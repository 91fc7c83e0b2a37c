/*
 * Turns the raw value found for a key into a typed result. Effective optionally trims the value
 * and treats an absent or empty value as nullopt. Each As function then falls back to the caller's
 * default. ParseInteger accepts only plain decimal text.
 */
#include "config/CfgValue.h"

#include <charconv>

namespace CfgValue {
namespace {

// The value the typed reads work on; nullopt stands for the caller's default.
std::optional<std::string_view> Effective(std::optional<std::string_view> raw, TValueTrim trim) {
  if (!raw) return std::nullopt;
  std::string_view v = *raw;
  if (trim == TValueTrim::Trim) {
    while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
  }
  // An empty result means the caller's default, so "  " under Trim reads as the default.
  if (v.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::string AsString(std::optional<std::string_view> raw, std::string_view def, TValueTrim trim) {
  return std::string(Effective(raw, trim).value_or(def));
}

int AsInteger(std::optional<std::string_view> raw, int def, TValueTrim trim) {
  const std::optional<std::string_view> v = Effective(raw, trim);
  if (!v) return def;
  return ParseInteger(*v).value_or(def);
}

bool AsBool(std::optional<std::string_view> raw, bool def, TValueTrim trim) {
  const std::optional<std::string_view> v = Effective(raw, trim);
  if (!v) return def;
  // Only the first character counts, so "0abc" is false and "10" is true.
  if (v->front() == '0') return false;
  if (v->front() == '1') return true;
  return def;
}

std::string FromInteger(int value) {
  return std::to_string(value);
}

std::string FromBool(bool value) {
  return value ? "1" : "0";
}

std::optional<int> ParseInteger(std::string_view text) {
  // from_chars takes a '-' but not a '+'.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "+-5" must fail, because from_chars alone would accept the "-5" that remains.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The end check rejects trailing text such as "12x". A value beyond the int range gives
  // result_out_of_range and also fails.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace CfgValue
