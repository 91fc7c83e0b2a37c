#pragma once
// An XML-RPC client over HttpUtils: arguments become a methodCall document of
// the XML model, the methodResponse comes back as variant-container values.
// The wire is UTF-8; the program's texts are ANSI (Windows-1252).

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "interchange/HttpUtils.h"
#include "interchange/XML.h"
#include "interchange/XmlVariant.h"

namespace xmlrpc {

class EFault : public std::runtime_error {
 public:
  EFault(int code, const std::string& text);
  int FaultCode() const { return code_; }
  const std::string& FaultString() const { return text_; }

 private:
  int code_;
  std::string text_;
};

// A value that cannot be encoded; raised before anything is sent.
class EMarshal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A date or time field of a "dateTime.iso8601" that is not a real one.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A currency: a count of ten-thousandths.
struct TCurrency {
  std::int64_t Count = 0;
};
// Arguments that exist only to be refused.
struct TNull {};
struct TPointer {};
struct TClassRef {};
struct TInterface {};
struct TObject {
  std::string ClassName;
};

// One argument of a call. `xml::TVValue` covers the variants (empty,
// integer, double, string, Boolean, date-time, containers); string lists
// travel as one string of CR LF-ended lines.
using TArg = std::variant<std::int32_t, std::int64_t, bool, double, TCurrency, std::string,
                          std::vector<std::string>, xml::TVValue, TNull, TPointer, TClassRef,
                          TInterface, TObject>;
using TArgs = std::vector<TArg>;

// "double" text: at most 15 significant digits, shortest form, scientific
// below 0.00001 or from 16 integer digits (0.1, 1E-6, 1E20).
std::string FormatDouble(double value);

// The methodCall text exactly as posted (before the UTF-8 conversion).
std::string EncodeCall(const std::string& method, const TArgs& args);
// The wire bytes of the call (UTF-8).
std::string EncodeCallUtf8(const std::string& method, const TArgs& args);
// Encodes `value` into the "value" element `into`.
void EncodeValue(xml::TElement& into, const xml::TVValue& value);
xml::TVValue DecodeValue(const xml::TElement* value);

// Decodes a methodResponse in UTF-8. `success` false: the value is the fault
// struct. Invalid UTF-8 and malformed documents raise errors.
xml::TVValue DecodeResponse(std::string_view utf8Body, bool& success);

class IClient {
 public:
  virtual ~IClient() = default;
  virtual xml::TVValue Execute(const std::string& method, const TArgs& args) = 0;
  virtual xml::TVValue TryExecute(const std::string& method, const TArgs& args, bool& success) = 0;
  virtual void Abort() = 0;
};
using IClientRef = std::shared_ptr<IClient>;

class TClient : public IClient {
 public:
  TClient(std::string host, int port, std::string proxyHost, int proxyPort, std::string path);

  xml::TVValue Execute(const std::string& method, const TArgs& args) override;
  xml::TVValue TryExecute(const std::string& method, const TArgs& args, bool& success) override;
  void Abort() override { http_->Disconnect(); }

  const std::string& Host() const { return host_; }
  const std::string& Path() const { return path_; }
  int Port() const { return port_; }
  // The HTTP client of every call (time-out, wait callback, progress).
  http::THttpClient& Http() { return *http_; }
  // Why the last call became the "HTTP Error" fault (the transport's message
  // or "HTTP status N"); empty after a call that reached the service.
  const std::string& LastError() const { return lastError_; }

  static constexpr std::uint64_t kMaxAnswerBytes = std::uint64_t{16} << 20;

 private:
  std::string host_;
  int port_;
  std::string path_;
  std::shared_ptr<http::THttpClient> http_;
  std::string lastError_;
};

}  // namespace xmlrpc
