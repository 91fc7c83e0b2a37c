// The HTTP client and the XML-RPC client on the wire, against a small server
// in this process that records each request and plays a canned answer.

#include "interchange/HttpUtils.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interchange/ProxyInfo.h"
#include "interchange/XMLRPC.h"
#include "platform/TcpStream.h"

namespace http {
namespace {

// Answers the n-th connection with answers[n] (the last one repeats); an
// answer of kStall keeps the connection open without a byte.
class TCaptureServer {
 public:
  // Run compares answers to this text by value, so an answer spelled exactly this way stalls
  // instead of being sent.
  static constexpr const char* kStall = "<stall>";

  // Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reads back.
  // The thread starts last, so Run only sees a listening socket with port_ already set.
  explicit TCaptureServer(std::vector<std::string> answers) : answers_(std::move(answers)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 16) != 0)
      throw std::runtime_error("cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // Setting stop_ ends the 20 ms polls and the stall loop, so join returns quickly. The socket is
  // closed only after the thread has ended.
  ~TCaptureServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  int Port() const { return port_; }
  // Returns a copy under the mutex because the server thread appends at the same time.
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Polls in 20 ms slices so stop_ is rechecked. There is no timeout of its own: false comes only
  // when stopping, so a silent client is waited for until destruction.
  bool Readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void Run() {
    // Connections are served one at a time, and n picks the answer for each accepted round.
    for (std::size_t n = 0; Readable(listen_); ++n) {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string request;
      char buf[4096];
      // need stays npos until the blank line is seen. It then becomes header length plus
      // Content-Length, so reading stops when the body is complete. For example, a blank line at
      // offset 100 with "Content-Length: 5" gives 100+4+5 = 109.
      std::size_t need = std::string::npos;
      while (request.size() < need && Readable(fd)) {
        const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
        if (got <= 0) break;
        request.append(buf, static_cast<std::size_t>(got));
        const std::size_t end = request.find("\r\n\r\n");
        if (need == std::string::npos && end != std::string::npos) {
          // The match is case-sensitive and only counts if it lies before the blank line;
          // otherwise the body length is taken as 0.
          const std::size_t cl = request.find("Content-Length: ");
          need = end + 4 +
                 (cl != std::string::npos && cl < end ? std::stoul(request.substr(cl + 16)) : 0);
        }
      }
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      // The index is clamped to the last answer, so a single answer serves every connection.
      const std::string& answer = answers_[std::min(n, answers_.size() - 1)];
      if (answer == kStall) {
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      } else {
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
      ::close(fd);
    }
  }

  // Only read after construction, so the server thread uses it without the mutex.
  std::vector<std::string> answers_;
  int listen_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it on the test thread while Run reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  // Guarded by mutex_; holds the raw bytes of each request in arrival order.
  std::vector<std::string> requests_;
};

// Builds a 200 answer whose Content-Length is the body's byte count.
std::string Ok(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(HttpClient, AccountTreeCallSendsTheseBytes) {
  const std::string answer =
      "<?xml version=\"1.0\"?><methodResponse><params><param><value><string>ok</string>"
      "</value></param></params></methodResponse>";
  TCaptureServer server({Ok(answer)});
  xmlrpc::TClient client("127.0.0.1", server.Port(), "", 0, "/RPC2");
  const xml::TVValue result =
      client.Execute("accounttree.get", {std::string("A"), std::string("B")});
  EXPECT_EQ(std::get<std::string>(result), "ok");

  // Rebuilds the exact bytes the marshaller must send: CRLF line ends and two-space indent per
  // level. Any whitespace change there breaks this comparison.
  std::string body =
      "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n"
      "  <methodName>accounttree.get</methodName>\r\n  <params>\r\n";
  for (const char* arg : {"A", "B"})
    body += std::string("    <param>\r\n      <value>\r\n        <string>") + arg +
            "</string>\r\n      </value>\r\n    </param>\r\n";
  body += "  </params>\r\n</methodCall>\r\n";
  // The Host line carries no port, and Content-Length is computed from the body built above.
  const std::string expected =
      "POST /RPC2 HTTP/1.0\r\n"
      "User-Agent: THttpClient (Vexmoor)\r\n"
      "Host: 127.0.0.1\r\n"
      "Content-Length: " +
      std::to_string(body.size()) +
      "\r\n"
      "Content-Type: text/plain\r\n\r\n" +
      body;
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], expected);
}

struct TUrlCase {
  const char* Url;
  bool Proxy;
  const char* RequestLine;
  const char* HostLine;
};

// Proxy cases connect to the capture server as proxy and never to "h". The request line then
// carries the absolute URL with the port ("zz" ends up as 80). Direct cases get a leading slash,
// backslashes turned into slashes and the fragment dropped.
TEST(HttpClient, CompletesTheUrlForDirectAndProxyRequests) {
  TCaptureServer server({Ok("x")});
  const std::string port = std::to_string(server.Port());
  // The client starts on host "127.0.0.1"; "localhost" in a URL replaces it.
  const TUrlCase cases[] = {
      {"/x", false, "GET /x HTTP/1.0", "Host: 127.0.0.1"},
      {"", false, "GET / HTTP/1.0", "Host: 127.0.0.1"},
      {"doc.txt", false, "GET /doc.txt HTTP/1.0", "Host: 127.0.0.1"},
      {"\\a\\b.txt#frag", false, "GET /a/b.txt HTTP/1.0", "Host: 127.0.0.1"},
      {"a/b.txt", false, "GET /a/b.txt HTTP/1.0", "Host: 127.0.0.1"},
      {"/x", true, "GET http://h:80/x HTTP/1.0", "Host: h"},
      {"http://h/x", true, "GET http://h:80/x HTTP/1.0", "Host: h"},
      {"http://h:81/dir/", true, "GET http://h:81/dir/ HTTP/1.0", "Host: h"},
      {"http://h:zz/x", true, "GET http://h:80/x HTTP/1.0", "Host: h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Url);
    // Only in proxy cases do the third and fourth arguments point at the capture server.
    THttpClient client(c.Proxy ? "h" : "127.0.0.1", c.Proxy ? 80 : server.Port(),
                       c.Proxy ? "127.0.0.1" : "", c.Proxy ? server.Port() : 0);
    const IHttpResponseRef r = client.HttpGet(c.Url, nullptr);
    EXPECT_EQ(r->Body(), "x");
    // getline splits on '\n', so each line keeps its '\r', which the expectations append. The
    // request lines come in this order: request line, User-Agent, Host.
    const std::string req = server.Requests().back();
    std::istringstream lines(req);
    std::string first, agent, host;
    std::getline(lines, first);
    std::getline(lines, agent);
    std::getline(lines, host);
    EXPECT_EQ(first, std::string(c.RequestLine) + "\r");
    EXPECT_EQ(host, std::string(c.HostLine) + "\r");
  }
  // A host and port in a URL stay the client's for later requests.
  THttpClient client("nowhere.invalid", 1, "", 0);
  client.HttpGet("http://127.0.0.1:" + port + "/a", nullptr);
  EXPECT_EQ(client.Host(), "127.0.0.1");
  EXPECT_EQ(client.Port(), server.Port());
  EXPECT_EQ(client.HttpGet("/b", nullptr)->Body(), "x");
}

struct TAnswerCase {
  std::string Answer;
  int Code;
  const char* Text;
  const char* Body;
};

// A missing or non-numeric status code gives -1 but keeps the text. Content-Length is matched in
// any letter case; 0 or a non-number means read until close. Bare LF line ends are accepted, and
// the last case's header name and value are trimmed.
TEST(HttpClient, ReadsStatusLinesHeadersAndBodies) {
  const TAnswerCase cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\nabc", 200, "OK", "abc"},
      {"HTTP/1.0 404\r\n\r\n", 404, "", ""},
      {"HTTP/1.0\r\n\r\nabc", -1, "", "abc"},
      {"HTTP/1.1 503 Service Unavailable\r\n\r\n", 503, "Service Unavailable", ""},
      {"HTTP/1.0 2x0 Odd\r\n\r\n", -1, "Odd", ""},
      // Content-Length in any case; 0 or not a number: read to the close.
      {"HTTP/1.0 200 OK\r\ncontent-LENGTH: 3\r\n\r\nabcdef", 200, "OK", "abc"},
      {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nabcdef", 200, "OK", "abcdef"},
      {"HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\nab", 200, "OK", "ab"},
      {"HTTP/1.0 200 OK\n  X-A :\t v \nContent-Length:2\n\nabc", 200, "OK", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    TCaptureServer server({c.Answer});
    THttpClient client("127.0.0.1", server.Port(), "", 0);
    const IHttpResponseRef r = client.HttpGet("/", nullptr);
    EXPECT_EQ(r->StatusCode(), c.Code);
    EXPECT_EQ(r->StatusText(), c.Text);
    EXPECT_EQ(r->Body(), c.Body);
  }
  // Given an output stream, the body goes there and Body() stays empty. Headers are kept as
  // "Name=Value" after trimming, and Content-Length 2 cuts "abc" to "ab".
  TCaptureServer server({"HTTP/1.0 200 OK\n  X-A :\t v \nContent-Length:2\n\nabc"});
  THttpClient client("127.0.0.1", server.Port(), "", 0);
  std::ostringstream out;
  const IHttpResponseRef r = client.HttpGet("/", &out);
  EXPECT_EQ(r->Headers(), (TStringList{"X-A=v", "Content-Length=2"}));
  EXPECT_EQ(r->Body(), "");
  EXPECT_EQ(out.str(), "ab");
}

TEST(HttpClient, RefusesBrokenAnswers) {
  std::string manyHeaders = "HTTP/1.0 200 OK\r\n";
  for (int i = 0; i < 101; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
  // The cases are 101 header lines, a 9000-byte header line, a body shorter than its
  // Content-Length at close, and a Content-Length of 2^31.
  const std::string cases[] = {
      manyHeaders + "\r\n",
      "HTTP/1.0 200 OK\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
      "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort",
      "HTTP/1.0 200 OK\r\nContent-Length: 2147483648\r\n\r\nshort",
  };
  for (const auto& answer : cases) {
    SCOPED_TRACE(answer.substr(0, 60));
    TCaptureServer server({answer});
    THttpClient client("127.0.0.1", server.Port(), "", 0);
    EXPECT_THROW(client.HttpGet("/", nullptr), platform::ETransportError);
  }
}

TEST(HttpClient, FollowsRedirectsUpToTheTenthAnswer) {
  // Every answer redirects to /again, so the client stops after ten requests and returns the tenth
  // 302 without reading its body.
  TCaptureServer loop({"HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\nbody"});
  THttpClient client("127.0.0.1", loop.Port(), "", 0);
  client.SetFollowRedirects(true);
  const IHttpResponseRef r = client.HttpPost("/start", "data", nullptr);
  EXPECT_EQ(r->StatusCode(), 302);
  EXPECT_EQ(r->Body(), "");  // the tenth answer's body is not read
  ASSERT_EQ(loop.Requests().size(), 10u);
  // The body is posted again to each new place.
  EXPECT_NE(loop.Requests()[9].find("POST /again HTTP/1.0"), std::string::npos);
  EXPECT_TRUE(loop.Requests()[9].ends_with("\r\n\r\ndata"));

  // Each hop is a new connection, so the server's answer list is walked in order. The lower-case
  // "location" header is still followed.
  TCaptureServer twice({"HTTP/1.0 301 Moved\r\nLocation: /b\r\n\r\n",
                        "HTTP/1.0 302 Found\r\nlocation: /c\r\n\r\n", Ok("done")});
  THttpClient follow("127.0.0.1", twice.Port(), "", 0);
  follow.SetFollowRedirects(true);
  EXPECT_EQ(follow.HttpGet("/a", nullptr)->Body(), "done");
  EXPECT_NE(twice.Requests()[2].find("GET /c HTTP/1.0"), std::string::npos);

  // Without SetFollowRedirects the 302 itself comes back, body included.
  TCaptureServer once({"HTTP/1.0 302 Found\r\nLocation: /b\r\n\r\nmoved"});
  THttpClient stay("127.0.0.1", once.Port(), "", 0);
  const IHttpResponseRef r2 = stay.HttpGet("/a", nullptr);
  EXPECT_EQ(r2->StatusCode(), 302);
  EXPECT_EQ(r2->Body(), "moved");
}

TEST(HttpClient, PostsFormsAndExtraHeaders) {
  TCaptureServer server({Ok("")});
  THttpClient client("127.0.0.1", server.Port(), "", 0);
  // Values are encoded and joined with '&'. Space, '+' and '&' are escaped, while '=' and the
  // newline are kept, as the expected body shows.
  client.HttpPostForm("/f", {"login=A B", "x=1", "password=a+b&c=d", "note=l1\nl2"}, nullptr);
  const std::string req = server.Requests().back();
  EXPECT_NE(req.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_EQ(req.find("text/plain"), std::string::npos);
  EXPECT_TRUE(req.ends_with("\r\n\r\nlogin=A%20B&x=1&password=a%2Bb%26c=d&note=l1\nl2"));
  // The form's content type stays for the next request; one header per entry.
  client.Headers().push_back("X-Extra=v=w");
  client.HttpPost("/p", "", nullptr);
  const std::string next = server.Requests().back();
  EXPECT_NE(next.find("Content-Length: 0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "X-Extra: v=w\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(next.find("text/plain"), std::string::npos);
}

TEST(HttpClient, UrlEncodeLine) {
  // Space, *, #, %, <, >, &, + and bytes 0x80 and up become uppercase %XX. '=', quotes, newline,
  // tab and '~' are left as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"a b*c#d%e<f>g", "a%20b%2Ac%23d%25e%3Cf%3Eg"},
      {"n=v&w+x", "n=v%26w%2Bx"},
      {"\"q\"\n\t~", "\"q\"\n\t~"},
      {"\x80\xe4\xff", "%80%E4%FF"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UrlEncodeLine(in), out) << in;
}

// Read progress never goes down, and its last value exceeds the body size because header bytes
// count too. The last write value equals the whole request as the server recorded it.
TEST(HttpClient, ReportsProgressOfBothDirections) {
  const std::string big(200000, 'z');
  TCaptureServer server({Ok(big)});
  THttpClient client("127.0.0.1", server.Port(), "", 0);
  std::vector<std::uint64_t> reads, writes;
  client.SetOnReadProgress([&](std::uint64_t n) { reads.push_back(n); });
  client.SetOnWriteProgress([&](std::uint64_t n) { writes.push_back(n); });
  EXPECT_EQ(client.HttpPost("/", "12345", nullptr)->Body(), big);
  ASSERT_FALSE(reads.empty());
  EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
  EXPECT_GT(reads.back(), big.size());
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back(), server.Requests()[0].size());
}

TEST(HttpClient, StallEndsAtTheTimeOutOrOnCancel) {
  // The single stall answer repeats, so all three calls below hit a silent server.
  TCaptureServer server({TCaptureServer::kStall});
  THttpClient client("127.0.0.1", server.Port(), "", 0);
  client.SetTimeout(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client.HttpGet("/", nullptr), platform::ETransportError);
  const auto took = std::chrono::steady_clock::now() - start;
  // The bounds 0.9 s and 5 s show the timeout of 1 ran its course rather than ending at once or
  // hanging.
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(5));

  int waits = 0;
  client.SetTimeout(30);
  // With the timeout at 30, only the callback's false answer on its fifth call can end the wait.
  client.SetOnWait([&] { return ++waits < 5; });
  try {
    client.HttpGet("/", nullptr);
    ADD_FAILURE() << "no error";
  } catch (const platform::ECanceled& e) {
    EXPECT_STREQ(e.what(), "Operation Canceled");
  }

  // Stop from another thread while the call blocks.
  client.SetOnWait(nullptr);
  xmlrpc::TClient rpc("127.0.0.1", server.Port(), "", 0, "/");
  // Abort is called from another thread 200 ms in, while Execute blocks on the stalled connection.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    rpc.Abort();
  });
  EXPECT_THROW(rpc.Execute("m", {}), platform::ECanceled);
  stopper.join();
}

TEST(HttpClient, ConnectFailureIsAnError) {
  int port = 0;
  {
    // The server is gone once this scope ends, so nothing listens on its port any more.
    TCaptureServer closed({Ok("")});
    port = closed.Port();
  }
  THttpClient client("127.0.0.1", port, "", 0);
  EXPECT_THROW(client.HttpGet("/", nullptr), platform::ETransportError);
  THttpClient unknown("no-such-host.invalid", 80, "", 0);
  EXPECT_THROW(unknown.HttpGet("/", nullptr), platform::ETransportError);
}

TEST(XmlRpcClient, HttpFailuresBecomeTheHttpErrorFault) {
  // The four cases are a 500, a redirect that is not followed, text that is not HTTP, and a
  // Content-Length of 16777217. Each becomes fault -1 "HTTP Error".
  const std::string answers[] = {"HTTP/1.0 500 Internal Server Error\r\n\r\noops",
                                 "HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\n", "garbage",
                                 "HTTP/1.0 200 OK\r\nContent-Length: 16777217\r\n\r\n"};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer);
    TCaptureServer server({answer});
    xmlrpc::TClient client("127.0.0.1", server.Port(), "", 0, "/RPC2");
    try {
      client.Execute("m", {1});
      ADD_FAILURE() << "no fault";
    } catch (const xmlrpc::EFault& e) {
      EXPECT_EQ(e.FaultCode(), -1);
      EXPECT_EQ(e.FaultString(), "HTTP Error");
      EXPECT_STREQ(e.what(), "Fault -1: HTTP Error");
    }
    EXPECT_FALSE(client.LastError().empty());
    bool ok = true;
    // TryExecute reports the same failure by setting ok to false and returning a fault hash
    // instead of throwing.
    const auto fault = xml::AsContainer<xml::TVHash>(client.TryExecute("m", {1}, ok));
    EXPECT_FALSE(ok);
    ASSERT_TRUE(fault);
    EXPECT_EQ(std::get<std::int32_t>(fault->Get("faultCode")), -1);
  }
}

TEST(XmlRpcClient, RefusesBeforeConnecting) {
  TCaptureServer server({Ok("")});
  xmlrpc::TClient client("127.0.0.1", server.Port(), "", 0, "/");
  try {
    // An empty value cannot be marshalled, so the call fails before any connection. The 50 ms
    // sleep gives the server time to record a request if one had been made.
    client.Execute("m", {xml::TVValue{}});
    ADD_FAILURE() << "no error";
  } catch (const xmlrpc::EMarshal& e) {
    EXPECT_STREQ(e.what(), "cannot marshal varEmpty");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(server.Requests().empty());
}

TEST(XmlRpcClient, BadAnswersRaiseTheirErrors) {
  std::string deep = "<?xml version=\"1.0\"?><methodResponse><params><param>";
  // 10000 nested arrays must trip the depth check. In the next case the bytes FF FE are not valid
  // UTF-8. Only a fragment of each message is checked.
  for (int i = 0; i < 10000; ++i) deep += "<value><array><data>";
  const struct {
    std::string Body;
    const char* Needle;
  } cases[] = {
      {deep, "nested too deeply"},
      {"<methodResponse><params><param><value>\xff\xfe</value></param></params></methodResponse>",
       "UTF-8"},
  };
  for (const auto& c : cases) {
    TCaptureServer server({Ok(c.Body)});
    xmlrpc::TClient client("127.0.0.1", server.Port(), "", 0, "/");
    try {
      client.Execute("m", {});
      ADD_FAILURE() << "no error";
    } catch (const xml::EXmlException& e) {
      EXPECT_NE(std::string(e.what()).find(c.Needle), std::string::npos) << e.what();
    }
  }
  // A comment before the answer is skipped.
  TCaptureServer server(
      {Ok("<!-- hi --><?xml version=\"1.0\"?><methodResponse><params><param>"
          "<value><i4>7</i4></value></param></params></methodResponse>")});
  xmlrpc::TClient client("127.0.0.1", server.Port(), "", 0, "/");
  EXPECT_EQ(std::get<std::int32_t>(client.Execute("m", {})), 7);
}

// ---------------------------------------------------------------- proxy settings

TEST(ProxyInfo, ReadsTheEnvironment) {
  // Static so the lambda can read it without a capture.
  static std::map<std::string, std::string> env;
  const TEnvReader reader = [](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  // Both lower- and upper-case names are read, and user info and the trailing slash are stripped.
  // A missing port gives 80, and all_proxy fills Socks. no_proxy entries are split on commas and
  // spaces.
  env = {{"http_proxy", "http://user:pw@proxy.lan:3128/"},
         {"HTTPS_PROXY", "secure.lan:8443"},
         {"ftp_proxy", "ftp.lan"},
         {"all_proxy", "socks5://s.lan:1080"},
         {"no_proxy", "localhost, .corp.example,10.0.0.1:80"}};
  TProxyInfo info(reader);
  EXPECT_TRUE(info.Enabled());
  EXPECT_EQ(info.Http().Host, "proxy.lan");
  EXPECT_EQ(info.Http().Port, 3128);
  EXPECT_EQ(info.Https().Host, "secure.lan");
  EXPECT_EQ(info.Https().Port, 8443);
  EXPECT_EQ(info.Ftp().Host, "ftp.lan");
  EXPECT_EQ(info.Ftp().Port, 80);
  EXPECT_EQ(info.Socks().Host, "s.lan");
  EXPECT_EQ(info.Gopher().Host, "");
  EXPECT_EQ(info.Gopher().Port, 0);
  EXPECT_TRUE(info.Bypassed("LOCALHOST"));
  EXPECT_TRUE(info.Bypassed("a.corp.example"));
  EXPECT_TRUE(info.Bypassed("corp.example"));
  EXPECT_TRUE(info.Bypassed("10.0.0.1"));
  EXPECT_FALSE(info.Bypassed("xcorp.example"));
  EXPECT_FALSE(info.Bypassed("wdx.example.com"));

  // With only an https proxy set, Enabled is false and the Http entry is empty.
  env = {{"https_proxy", "secure.lan:8443"}};
  TProxyInfo off(reader);
  EXPECT_FALSE(off.Enabled());
  EXPECT_EQ(off.Http().Host, "");
  EXPECT_EQ(off.Http().Port, 0);
  // "*" matches any host, and a non-numeric port parses to 0.
  EXPECT_TRUE(NoProxyMatches("*", "any.host"));
  EXPECT_EQ(ParseProxyValue("h:notaport").Port, 0);
}

}  // namespace
}  // namespace http
