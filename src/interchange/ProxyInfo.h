#pragma once
// The system's proxy settings, read once from the environment variables
// http_proxy, https_proxy, ftp_proxy and all_proxy (Linux has no single
// registry of them); no_proxy names the hosts reached directly.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace http {

struct TProxyRec {
  std::string Host;
  std::int32_t Port = 0;
};

class IProxyInfo {
 public:
  virtual ~IProxyInfo() = default;
  virtual bool Enabled() const = 0;
  virtual const TProxyRec& Ftp() const = 0;
  virtual const TProxyRec& Gopher() const = 0;
  virtual const TProxyRec& Http() const = 0;
  virtual const TProxyRec& Https() const = 0;
  virtual const TProxyRec& Socks() const = 0;
  // True when `host` is to be reached directly (no_proxy).
  virtual bool Bypassed(std::string_view host) const = 0;
};
using IProxyInfoRef = std::shared_ptr<IProxyInfo>;

// Where the settings come from: a variable's value, or null when unset.
using TEnvReader = const char* (*)(const char* name);

class TProxyInfo : public IProxyInfo {
 public:
  explicit TProxyInfo(TEnvReader env);

  bool Enabled() const override { return enabled_; }
  const TProxyRec& Ftp() const override { return ftp_; }
  const TProxyRec& Gopher() const override { return gopher_; }
  const TProxyRec& Http() const override { return http_; }
  const TProxyRec& Https() const override { return https_; }
  const TProxyRec& Socks() const override { return socks_; }
  bool Bypassed(std::string_view host) const override;

 private:
  bool enabled_ = false;
  TProxyRec ftp_, gopher_, http_, https_, socks_;
  std::string noProxy_;
};

// "http://user@host:port/", "host:port" or "host" (port 80) as host and port;
// an empty text gives an empty host and port 0.
TProxyRec ParseProxyValue(std::string_view text);

// Whether `host` matches the comma- or blank-separated no_proxy list: "*",
// an exact name, or a domain suffix (".example.com" or "example.com").
bool NoProxyMatches(std::string_view noProxy, std::string_view host);

IProxyInfoRef NewProxyInfo();

}  // namespace http
