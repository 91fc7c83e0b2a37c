#pragma once
// A small HTTP/1.0 client: one connection per request, GET, POST and form
// posts, redirects and progress. The socket layer is a platform::ITcpStream
// made by a factory, so a TLS stream or a proxy tunnel can take its place.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TcpStream.h"

namespace http {

// Lists of header or form lines: name, "=", value.
using TStringList = std::vector<std::string>;

// The value of the first line named `name` (any case), or empty.
std::string ValueOf(const TStringList& list, std::string_view name);
bool HasName(const TStringList& list, std::string_view name);
// Replaces the first line named `name` (any case), else appends one.
void SetValue(TStringList& list, std::string_view name, std::string_view value);

// Called with the bytes moved so far in the current transfer.
using TProgressEvent = std::function<void(std::uint64_t bytes)>;

class IHttpResponse {
 public:
  virtual ~IHttpResponse() = default;
  virtual int StatusCode() const = 0;
  virtual const std::string& StatusText() const = 0;
  virtual const TStringList& Headers() const = 0;
  virtual const std::string& Body() const = 0;
  virtual void SetBody(std::string body) = 0;
};
using IHttpResponseRef = std::shared_ptr<IHttpResponse>;

class THttpResponse : public IHttpResponse {
 public:
  int StatusCode() const override { return statusCode_; }
  const std::string& StatusText() const override { return statusText_; }
  const TStringList& Headers() const override { return headers_; }
  const std::string& Body() const override { return body_; }
  void SetBody(std::string body) override { body_ = std::move(body); }

 private:
  friend class THttpClient;
  int statusCode_ = -1;
  std::string statusText_;
  TStringList headers_;
  std::string body_;
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  virtual const std::string& Host() const = 0;
  virtual void SetHost(std::string host) = 0;
  virtual int Port() const = 0;
  virtual void SetPort(int port) = 0;
  virtual const std::string& ProxyHost() const = 0;
  virtual void SetProxyHost(std::string host) = 0;
  virtual int ProxyPort() const = 0;
  virtual void SetProxyPort(int port) = 0;
  virtual TStringList& Headers() = 0;
  virtual bool FollowRedirects() const = 0;
  virtual void SetFollowRedirects(bool follow) = 0;
  virtual const TProgressEvent& OnReadProgress() const = 0;
  virtual void SetOnReadProgress(TProgressEvent event) = 0;
  virtual const TProgressEvent& OnWriteProgress() const = 0;
  virtual void SetOnWriteProgress(TProgressEvent event) = 0;
  // `stream` (may be null) receives the body instead of the response.
  virtual IHttpResponseRef HttpGet(const std::string& url, std::ostream* stream) = 0;
  virtual IHttpResponseRef HttpPost(const std::string& url, const std::string& body,
                                    std::ostream* stream) = 0;
  virtual IHttpResponseRef HttpPostForm(const std::string& url, const TStringList& fields,
                                        std::ostream* stream) = 0;
  // Stops a transfer in progress (it fails with "Operation Canceled"); safe
  // from another thread and from the wait callback.
  virtual void Disconnect() = 0;
};
using IHttpClientRef = std::shared_ptr<IHttpClient>;

// A URL split as the client reads it.
struct TUrl {
  std::string Protocol, Host, Port, Path, Document;
};
TUrl ParseUrl(std::string_view url);

// Percent-encodes blank, "*", "#", "%", "<", ">", "&", "+" and bytes of 0x80
// or more; "&" and "+" too, so a password such as a+b&c=d arrives intact.
std::string UrlEncodeLine(std::string_view line);

using TStreamFactory = std::function<std::unique_ptr<platform::ITcpStream>()>;

class THttpClient : public IHttpClient {
 public:
  THttpClient(std::string host, int port, std::string proxyHost, int proxyPort);

  const std::string& Host() const override { return host_; }
  void SetHost(std::string host) override { host_ = std::move(host); }
  int Port() const override { return port_; }
  void SetPort(int port) override { port_ = port; }
  const std::string& ProxyHost() const override { return proxyHost_; }
  void SetProxyHost(std::string host) override { proxyHost_ = std::move(host); }
  int ProxyPort() const override { return proxyPort_; }
  void SetProxyPort(int port) override { proxyPort_ = port; }
  TStringList& Headers() override { return headers_; }
  bool FollowRedirects() const override { return followRedirects_; }
  void SetFollowRedirects(bool follow) override { followRedirects_ = follow; }
  const TProgressEvent& OnReadProgress() const override { return onRead_; }
  void SetOnReadProgress(TProgressEvent event) override { onRead_ = std::move(event); }
  const TProgressEvent& OnWriteProgress() const override { return onWrite_; }
  void SetOnWriteProgress(TProgressEvent event) override { onWrite_ = std::move(event); }
  IHttpResponseRef HttpGet(const std::string& url, std::ostream* stream) override;
  IHttpResponseRef HttpPost(const std::string& url, const std::string& body,
                            std::ostream* stream) override;
  IHttpResponseRef HttpPostForm(const std::string& url, const TStringList& fields,
                                std::ostream* stream) override;
  void Disconnect() override;

  // Seconds one connect or wait may take.
  void SetTimeout(int seconds) { timeoutSeconds_ = seconds; }
  // Called between waits; false stops the transfer ("Operation Canceled").
  void SetOnWait(std::function<bool()> onWait) { onWait_ = std::move(onWait); }
  // Largest body accepted; a longer one is an error.
  void SetMaxBody(std::uint64_t bytes) { maxBody_ = bytes; }
  // Replaces the stream (a TLS stream, a proxy tunnel); not during a request.
  void SetStreamFactory(const TStreamFactory& factory);

  static constexpr std::size_t kMaxHeaders = 100;
  static constexpr int kMaxRedirects = 10;

 private:
  IHttpResponseRef Request(const char* verb, const std::string& url, const std::string* body,
                           std::ostream* stream);

  std::string host_;
  int port_;
  std::string proxyHost_;
  int proxyPort_;
  TStringList headers_;
  bool followRedirects_ = false;
  TProgressEvent onRead_, onWrite_;
  int timeoutSeconds_ = 60;
  std::function<bool()> onWait_;
  std::uint64_t maxBody_ = std::uint64_t{1} << 30;
  std::unique_ptr<platform::ITcpStream> stream_;
};

IHttpClientRef NewHttpClient(const std::string& host, int port, const std::string& proxyHost,
                             int proxyPort);

}  // namespace http
