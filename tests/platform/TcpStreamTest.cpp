// The TCP stream against a peer socket in this test: line reading, exact and
// to-the-close reads with their limits, byte counts, time-outs and cancel.

#include "platform/TcpStream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace platform {
namespace {

// Accepts one connection, sends `answer` (then closes unless `keepOpen`), and
// collects what the client sent.
class TPeer {
 public:
  TPeer(std::string answer, bool keepOpen) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port stays 0 from the zero-initialisation, so the kernel picks a free port, which
    // getsockname reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The answer is captured by value, and the thread accepts exactly one client.
    thread_ = std::thread([this, answer, keepOpen] {
      const int fd = ::accept(listen_, nullptr, nullptr);
      ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      // Closing only the write side gives the client end-of-stream while the loop below still
      // collects what the client sends.
      if (!keepOpen) ::shutdown(fd, SHUT_WR);
      char buf[4096];
      for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        got_.append(buf, static_cast<std::size_t>(n));
      ::close(fd);
    });
  }
  // The thread is joined first so that it no longer uses listen_ when the socket is closed.
  ~TPeer() {
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }
  int Port() const { return port_; }
  // What the client sent, once it has disconnected.
  const std::string& Got() {
    // This blocks until the client disconnects, because the thread's loop ends only when recv
    // returns 0 or an error.
    thread_.join();
    return got_;
  }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string got_;
};

TEST(TcpStream, ReadsLinesBytesAndTheRest) {
  // The header part is 5 + 4 + 2 = 11 bytes, which gives the 11 + 100000 + 4 checked by Received
  // below.
  TPeer peer("one\r\ntwo\n\r\n" + std::string(100000, 'x') + "tail", false);
  TTcpStream s;
  s.Connect("127.0.0.1", peer.Port());
  EXPECT_EQ(s.ReadLine(), "one");
  EXPECT_EQ(s.ReadLine(), "two");
  // The bare "\r\n" reads as an empty line.
  EXPECT_EQ(s.ReadLine(), "");
  std::string body;
  const TByteSink sink = [&](std::string_view b) { body.append(b); };
  s.ReadBytes(100000, sink);
  EXPECT_EQ(body, std::string(100000, 'x'));
  body.clear();
  s.ReadToClose(1000, sink);
  EXPECT_EQ(body, "tail");
  EXPECT_EQ(s.Received(), 11u + 100000u + 4u);
  s.WriteLine("hello");
  s.WriteBytes("raw");
  // "hello\r\n" is 7 bytes and "raw" is 3, so WriteLine adds CRLF and WriteBytes adds nothing.
  EXPECT_EQ(s.Sent(), 10u);
  s.Disconnect();
  EXPECT_FALSE(s.Connected());
  EXPECT_EQ(peer.Got(), "hello\r\nraw");
}

TEST(TcpStream, EnforcesItsLimits) {
  struct TCase {
    std::string Answer;
    std::function<void(TTcpStream&)> Read;
  };
  const TByteSink ignore = [](std::string_view) {};
  // The cases, in order: a line one byte over the limit, a line with no end before the close, a
  // close after 5 of 10 wanted bytes, and 2000 bytes against a limit of 1999.
  const TCase cases[] = {
      {std::string(ITcpStream::kMaxLineBytes + 1, 'a') + "\n", [](TTcpStream& s) { s.ReadLine(); }},
      {"no end", [](TTcpStream& s) { s.ReadLine(); }},
      {"short", [&](TTcpStream& s) { s.ReadBytes(10, ignore); }},
      {std::string(2000, 'b'), [&](TTcpStream& s) { s.ReadToClose(1999, ignore); }},
  };
  for (const auto& c : cases) {
    TPeer peer(c.Answer, false);
    TTcpStream s;
    s.Connect("127.0.0.1", peer.Port());
    EXPECT_THROW(c.Read(s), ETransportError) << c.Answer.substr(0, 20);
  }
  // A line of exactly the limit is fine.
  TPeer peer(std::string(ITcpStream::kMaxLineBytes, 'a') + "\r\n", false);
  TTcpStream s;
  s.Connect("127.0.0.1", peer.Port());
  EXPECT_EQ(s.ReadLine().size(), ITcpStream::kMaxLineBytes);
}

TEST(TcpStream, WaitsEndAtTheTimeOutOrOnCancel) {
  // The peer keeps its side open and sends nothing, so every read here waits.
  TPeer peer("", true);
  TTcpOptions options;
  options.TimeoutSeconds = 1;
  TTcpStream s(options);
  s.Connect("127.0.0.1", peer.Port());
  const auto start = std::chrono::steady_clock::now();
  try {
    s.ReadLine();
    ADD_FAILURE() << "no time-out";
  } catch (const ECanceled&) {
    ADD_FAILURE() << "canceled";
  } catch (const ETransportError& e) {
    EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
  }
  // The 900 ms bound leaves 100 ms of slack under the one-second time-out.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

  int waits = 0;
  // The third call returns false, which ends the wait with ECanceled, so waits stops at 3.
  s.Options().OnWait = [&] { return ++waits < 3; };
  try {
    s.ReadLine();
    ADD_FAILURE() << "not canceled";
  } catch (const ECanceled& e) {
    EXPECT_STREQ(e.what(), "Operation Canceled");
  }
  EXPECT_EQ(waits, 3);
  s.Options().OnWait = nullptr;
  // Abort from another thread ends the ReadLine that is already blocked.
  std::thread stop([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.Abort();
  });
  EXPECT_THROW(s.ReadLine(), ECanceled);
  stop.join();
  s.Disconnect();
}

TEST(TcpStream, ConnectFailuresAreErrors) {
  TTcpStream s;
  // The first call expects a refused connection and the second a name that does not resolve; the
  // write afterwards fails because no connection exists.
  EXPECT_THROW(s.Connect("127.0.0.1", 1), ETransportError);
  EXPECT_THROW(s.Connect("no-such-host.invalid", 80), ETransportError);
  EXPECT_THROW(s.WriteLine("x"), ETransportError);
}

}  // namespace
}  // namespace platform
