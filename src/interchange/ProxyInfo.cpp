/*
 * Turns proxy environment variables into host and port records and answers whether a host is on
 * the no_proxy list. The constructor reads each variable once through the given reader, and later
 * queries use only the stored values.
 */
#include "interchange/ProxyInfo.h"

#include <charconv>
#include <cstdlib>

namespace http {
namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// The lower-case variable first, as curl and wget read them.
const char* Read(TEnvReader env, const char* lower, const char* upper) {
  const char* value = env(lower);
  // An empty value counts as unset, so the upper-case name is tried next, and if both are empty
  // the result is null.
  if ((!value || !*value) && upper) value = env(upper);
  return value && *value ? value : nullptr;
}

}  // namespace

TProxyRec ParseProxyValue(std::string_view text) {
  TProxyRec rec;
  if (const auto scheme = text.find("://"); scheme != std::string_view::npos)
    text.remove_prefix(scheme + 3);
  if (const auto slash = text.find('/'); slash != std::string_view::npos)
    text = text.substr(0, slash);
  if (const auto at = text.rfind('@'); at != std::string_view::npos) text.remove_prefix(at + 1);
  if (text.empty()) return rec;
  rec.Port = 80;
  if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    const std::string_view digits = text.substr(colon + 1);
    int port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // A port that is not all digits or lies outside 1 to 65535 gives 0, as does "proxy:" with no
    // digits after the colon.
    rec.Port = ec == std::errc() && end == digits.data() + digits.size() && port > 0 && port < 65536
                   ? port
                   : 0;
    text = text.substr(0, colon);
  }
  rec.Host = std::string(text);
  if (rec.Host.empty()) rec.Port = 0;
  return rec;
}

bool NoProxyMatches(std::string_view noProxy, std::string_view hostText) {
  const std::string host = Lower(hostText);
  std::size_t pos = 0;
  while (pos < noProxy.size()) {
    // Commas and blanks both separate items. Runs of them yield empty items, which are skipped.
    std::size_t end = noProxy.find_first_of(", ", pos);
    if (end == std::string_view::npos) end = noProxy.size();
    std::string item = Lower(noProxy.substr(pos, end - pos));
    pos = end + 1;
    if (item.empty()) continue;
    if (item == "*") return true;
    // A port on the item is not compared.
    if (const auto colon = item.rfind(':');
        colon != std::string::npos && item.find(':') == colon && item.front() != '[')
      item.erase(colon);
    if (item.front() == '.') item.erase(0, 1);
    if (host == item) return true;
    // The dot check keeps "badexample.com" from matching "example.com", while "a.example.com"
    // matches.
    if (host.size() > item.size() && host.ends_with(item) &&
        host[host.size() - item.size() - 1] == '.')
      return true;
  }
  return false;
}

TProxyInfo::TProxyInfo(TEnvReader env) {
  const char* httpValue = Read(env, "http_proxy", nullptr);  // as the settings read it
  const char* all = Read(env, "all_proxy", "ALL_PROXY");
  // Only http_proxy turns the settings on, and only its lower-case name is read.
  enabled_ = httpValue != nullptr;
  if (httpValue) http_ = ParseProxyValue(httpValue);
  if (const char* v = Read(env, "https_proxy", "HTTPS_PROXY")) https_ = ParseProxyValue(v);
  if (const char* v = Read(env, "ftp_proxy", "FTP_PROXY")) ftp_ = ParseProxyValue(v);
  // all_proxy fills the SOCKS record.
  if (all) socks_ = ParseProxyValue(all);
  if (const char* v = Read(env, "no_proxy", "NO_PROXY")) noProxy_ = v;
}

bool TProxyInfo::Bypassed(std::string_view host) const {
  return NoProxyMatches(noProxy_, host);
}

IProxyInfoRef NewProxyInfo() {
  return std::make_shared<TProxyInfo>(
      [](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace http
