/*
 * Implements the HTTP/1.0 client and its helpers for name=value line lists. Request builds the
 * head from the verb, target, Host, Content-Length and the client's extra header lines, then
 * writes it with any body on the platform stream. It reads the status line and headers into a
 * THttpResponse, and the body into the response or the caller's stream. With FollowRedirects, a
 * 301 or 302 reconnects to the Location URL. host_ and port_ take the values of each parsed URL
 * and keep them after the call.
 */
#include "interchange/HttpUtils.h"

#include <charconv>
#include <cstdio>

namespace http {
namespace {

// ASCII case-insensitive comparison; only A to Z are folded, so other bytes must match exactly.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The text before the first '=', or the whole line when there is none.
std::string_view NameOf(std::string_view line) {
  return line.substr(0, line.find('='));
}

// Strips blanks and control bytes (0x20 or less) from both ends.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The whole text as a number, else `fallback`.
template <class T>
T NumberOr(std::string_view s, T fallback) {
  // Rejects trailing text and empty input: "80" gives 80, while "80x" or "" give the fallback.
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return fallback;
  return value;
}

}  // namespace

// A matching line without '=' yields an empty value, the same as no match.
std::string ValueOf(const TStringList& list, std::string_view name) {
  for (const auto& line : list)
    if (SameText(NameOf(line), name)) {
      const std::size_t eq = line.find('=');
      return eq == std::string::npos ? std::string() : line.substr(eq + 1);
    }
  return {};
}

bool HasName(const TStringList& list, std::string_view name) {
  for (const auto& line : list)
    if (SameText(NameOf(line), name)) return true;
  return false;
}

// Replacing keeps the old line's position. The new line carries `name` exactly as passed,
// including its case.
void SetValue(TStringList& list, std::string_view name, std::string_view value) {
  std::string line = std::string(name) + "=" + std::string(value);
  for (auto& existing : list)
    if (SameText(NameOf(existing), name)) {
      existing = std::move(line);
      return;
    }
  list.push_back(std::move(line));
}

TUrl ParseUrl(std::string_view text) {
  // The program's code page has no double-byte characters, so every
  // backslash is a separator.
  std::string url(text);
  for (char& c : url)
    if (c == '\\') c = '/';
  TUrl u;
  std::string rest = url;
  if (const std::size_t sep = url.find("://"); sep != std::string::npos) {
    u.Protocol = url.substr(0, sep);
    rest = url.substr(sep + 3);
    const std::size_t slash = rest.find('/');
    const std::string hostPort = rest.substr(0, slash);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    const std::size_t colon = hostPort.find(':');
    u.Host = hostPort.substr(0, colon);
    if (colon != std::string::npos) u.Port = hostPort.substr(colon + 1);
  }
  const std::size_t last = rest.rfind('/');
  if (last != std::string::npos) {
    u.Path = rest.substr(0, last + 1);
    u.Document = rest.substr(last + 1);
  } else {
    u.Document = rest;
  }
  if (!u.Path.empty() && u.Path.front() != '/') u.Path.insert(0, "/");
  if (const std::size_t hash = u.Document.find('#'); hash != std::string::npos)
    u.Document.erase(hash);
  return u;
}

// Each listed byte becomes '%' plus two uppercase hex digits: a blank gives "%20" and "+" gives
// "%2B". '=' passes through, so name=value keeps its separator.
std::string UrlEncodeLine(std::string_view line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(line.size());
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '*' || c == '#' || c == '%' || c == '<' || c == '>' || c == '&' ||
        c == '+' || c >= 0x80) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Starts with a plain TCP stream; SetStreamFactory replaces it.
THttpClient::THttpClient(std::string host, int port, std::string proxyHost, int proxyPort)
    : host_(std::move(host)),
      port_(port),
      proxyHost_(std::move(proxyHost)),
      proxyPort_(proxyPort),
      stream_(std::make_unique<platform::TTcpStream>()) {}

void THttpClient::SetStreamFactory(const TStreamFactory& factory) {
  stream_ = factory();
}

void THttpClient::Disconnect() {
  if (stream_) stream_->Abort();
}

IHttpResponseRef THttpClient::HttpGet(const std::string& url, std::ostream* stream) {
  return Request("GET", url, nullptr, stream);
}

IHttpResponseRef THttpClient::HttpPost(const std::string& url, const std::string& body,
                                       std::ostream* stream) {
  return Request("POST", url, &body, stream);
}

IHttpResponseRef THttpClient::HttpPostForm(const std::string& url, const TStringList& fields,
                                           std::ostream* stream) {
  // Stored in the client's own header list, so the header stays for later requests too.
  SetValue(headers_, "Content-Type", "application/x-www-form-urlencoded");
  std::string body;
  // Each field is one name=value line, encoded on its own and joined to the others with '&'.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) body += '&';
    body += UrlEncodeLine(fields[i]);
  }
  return Request("POST", url, &body, stream);
}

IHttpResponseRef THttpClient::Request(const char* verb, const std::string& firstUrl,
                                      const std::string* body, std::ostream* out) {
  platform::ITcpStream& tcp = *stream_;
  platform::TTcpOptions& o = tcp.Options();
  o.TimeoutSeconds = timeoutSeconds_;
  o.OnWait = onWait_;
  // The wrappers read onRead_ and onWrite_ when called, while the timeout and OnWait are copied
  // now.
  o.OnRead = [this](std::uint64_t n) {
    if (onRead_) onRead_(n);
  };
  o.OnWrite = [this](std::uint64_t n) {
    if (onWrite_) onWrite_(n);
  };
  // Disconnects the stream on every return or throw from Request.
  struct TClose {
    platform::ITcpStream& s;
    ~TClose() { s.Disconnect(); }
  } closeOnExit{tcp};

  std::string url = firstUrl;
  for (int round = 1;; ++round) {
    const TUrl u = ParseUrl(url);
    // A URL without host or port keeps the previous values, so a relative redirect reuses the last
    // server.
    if (!u.Host.empty()) host_ = u.Host;
    // A port that is not a number counts as 80.
    if (!u.Port.empty()) port_ = NumberOr(u.Port, 80);
    const std::string path = u.Path.empty() ? "/" : u.Path;
    std::string target = path + u.Document;
    if (!proxyHost_.empty()) {
      // The client's own port, not a fixed 80, so a service on another port
      // is still reached through the proxy.
      target = (u.Protocol.empty() ? std::string("http") : u.Protocol) + "://" + host_ + ":" +
               std::to_string(port_) + target;
      tcp.Connect(proxyHost_, proxyPort_);
    } else {
      tcp.Connect(host_, port_);
    }
    tcp.ResetCounts();

    std::string head = std::string(verb) + " " + target + " HTTP/1.0\r\n";
    head += "User-Agent: THttpClient (Vexmoor)\r\n";
    head += "Host: " + host_ + "\r\n";
    if (body) head += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    // Each extra line is sent as "name: value"; a line without '=' is sent with an empty value.
    for (const auto& line : headers_) {
      const std::size_t eq = line.find('=');
      head +=
          line.substr(0, eq) + ": " + (eq == std::string::npos ? "" : line.substr(eq + 1)) + "\r\n";
    }
    // text/plain is added only when no Content-Type line exists, in any case.
    if (body && !HasName(headers_, "Content-Type")) head += "Content-Type: text/plain\r\n";
    head += "\r\n";
    if (body) head += *body;
    tcp.WriteBytes(head);

    auto response = std::make_shared<THttpResponse>();
    // From "HTTP/1.0 200 OK" the first word is dropped, then 200 becomes the code and "OK" the
    // text. A code that is not a number becomes -1.
    std::string status = tcp.ReadLine();
    if (const std::size_t blank = status.find(' '); blank != std::string::npos)
      status.erase(0, blank + 1);
    const std::size_t blank = status.find(' ');
    response->statusCode_ = NumberOr(std::string_view(status).substr(0, blank), -1);
    if (blank != std::string::npos) response->statusText_ = status.substr(blank + 1);

    std::int64_t length = 0;
    // Headers are read up to the empty line and stored trimmed as name=value, with at most
    // kMaxHeaders lines.
    for (;;) {
      const std::string line = tcp.ReadLine();
      if (line.empty()) break;
      if (response->headers_.size() >= kMaxHeaders)
        throw platform::ETransportError("Too many header lines");
      const std::size_t colon = line.find(':');
      const std::string name(Trim(std::string_view(line).substr(0, colon)));
      const std::string value(colon == std::string::npos
                                  ? std::string_view()
                                  : Trim(std::string_view(line).substr(colon + 1)));
      response->headers_.push_back(name + "=" + value);
      // An unparsable Content-Length counts as 0, so the body is read to the connection's close.
      if (SameText(name, "Content-Length")) length = NumberOr<std::int64_t>(value, 0);
    }

    const int code = response->statusCode_;
    if (followRedirects_ && (code == 301 || code == 302)) {
      // Rounds start at 1, so at most nine redirects are followed. The last redirect response is
      // returned with its body unread.
      if (round == kMaxRedirects) return response;
      // A missing Location yields an empty URL, which requests "/" on the same host and port.
      url = ValueOf(response->headers_, "Location");
      tcp.Disconnect();
      continue;
    }

    std::string& bodyOut = response->body_;
    // Sends the body to `out` when given, otherwise appends it to the response. A failed stream
    // write stops the transfer.
    const platform::TByteSink sink = [&](std::string_view bytes) {
      if (out) {
        out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!*out) throw platform::ETransportError("Cannot write the received data");
      } else {
        bodyOut.append(bytes);
      }
    };
    // A declared length over maxBody_ fails before anything is read. Without a length, ReadToClose
    // gets maxBody_ as its limit.
    if (length > 0) {
      if (static_cast<std::uint64_t>(length) > maxBody_)
        throw platform::ETransportError("Answer too large: " + std::to_string(length) + " bytes");
      tcp.ReadBytes(static_cast<std::uint64_t>(length), sink);
    } else {
      tcp.ReadToClose(maxBody_, sink);
    }
    return response;
  }
}

IHttpClientRef NewHttpClient(const std::string& host, int port, const std::string& proxyHost,
                             int proxyPort) {
  return std::make_shared<THttpClient>(host, port, proxyHost, proxyPort);
}

}  // namespace http
