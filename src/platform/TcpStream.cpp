/*
 * Offers blocking-style line and byte reads and writes over a non-blocking TCP socket. Every send
 * and receive first passes through Wait, which polls in 50 ms slices so the aborted_ flag and the
 * OnWait callback can cancel, and TimeoutSeconds bounds each wait. Received bytes collect in buf_,
 * with bufPos_ marking how much has been consumed. ReadLine, ReadBytes and ReadToClose all draw
 * from that buffer and call Fill when it runs out. Connect resets the buffer and the abort flag;
 * Disconnect closes the socket and drops unread data.
 */
#include "platform/TcpStream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// How long each poll waits before the cancel checks run again.
constexpr int kSliceMs = 50;
// The receive chunk size; the chunk lives on the stack in Fill.
constexpr std::size_t kChunk = 64 * 1024;

std::string ErrnoText(int err) {
  return std::strerror(err);
}

}  // namespace

TTcpStream::TTcpStream(TTcpOptions options) : options_(std::move(options)) {}

TTcpStream::~TTcpStream() {
  Disconnect();
}

void TTcpStream::CheckOpen() const {
  if (fd_ < 0) throw ETransportError("Not connected");
}

void TTcpStream::Wait(short events, const char* what) {
  using Clock = std::chrono::steady_clock;
  // The deadline is set on each call, so every partial send or receive starts a fresh timeout
  // rather than sharing one for the whole operation.
  const auto deadline = Clock::now() + std::chrono::seconds(options_.TimeoutSeconds);
  for (;;) {
    if (aborted_) throw ECanceled();
    if (options_.OnWait && !options_.OnWait()) throw ECanceled();
    if (aborted_) throw ECanceled();
    // The callback may have closed the connection (Stop calls Disconnect).
    CheckOpen();
    pollfd p{fd_, events, 0};
    const int n = ::poll(&p, 1, kSliceMs);
    if (n > 0) return;  // errors and hang-ups show up in the call that follows
    if (n < 0 && errno != EINTR) throw ETransportError(std::string(what) + ": " + ErrnoText(errno));
    if (Clock::now() >= deadline)
      throw ETransportError(std::string(what) + ": Connection timed out");
  }
}

void TTcpStream::Connect(const std::string& host, int port) {
  Disconnect();
  aborted_ = false;
  buf_.clear();
  bufPos_ = 0;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list); rc != 0)
    throw ETransportError("Cannot resolve " + host + ": " + ::gai_strerror(rc));
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(list, &::freeaddrinfo);
  std::string lastError = "no address";
  for (const addrinfo* a = list; a; a = a->ai_next) {
    // Sockets are non-blocking, so connect usually returns EINPROGRESS, and the result is learned
    // through Wait and SO_ERROR.
    fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd_ < 0) {
      lastError = ErrnoText(errno);
      continue;
    }
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) == 0) break;
    if (errno != EINPROGRESS) {
      lastError = ErrnoText(errno);
      Disconnect();
      continue;
    }
    try {
      Wait(POLLOUT, "Connect");
    } catch (const ECanceled&) {
      Disconnect();
      throw;
    } catch (const ETransportError& e) {
      lastError = e.what();
      Disconnect();
      continue;
    }
    int err = 0;
    socklen_t len = sizeof err;
    // Once the socket is writable, SO_ERROR holds the outcome of the connect attempt.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) break;
    lastError = ErrnoText(err);
    Disconnect();
  }
  // The message carries the last address's failure, or "no address" when resolution returned none.
  if (fd_ < 0)
    throw ETransportError("Cannot connect to " + host + ":" + service + ": " + lastError);
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void TTcpStream::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteBytes(line);
}

void TTcpStream::WriteBytes(std::string_view bytes) {
  CheckOpen();
  while (!bytes.empty()) {
    Wait(POLLOUT, "Send");
    // MSG_NOSIGNAL turns a peer that has closed into an error return instead of SIGPIPE.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      throw ETransportError("Send: " + ErrnoText(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    sent_ += static_cast<std::uint64_t>(n);
    // OnWrite gets the running total in sent_, which nothing in this file resets.
    if (options_.OnWrite) options_.OnWrite(sent_);
  }
}

std::size_t TTcpStream::Fill() {
  CheckOpen();
  // The buffer is emptied only when fully consumed; otherwise new data is appended behind what is
  // still unread.
  if (bufPos_ == buf_.size()) {
    buf_.clear();
    bufPos_ = 0;
  }
  for (;;) {
    Wait(POLLIN, "Receive");
    char chunk[kChunk];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      throw ETransportError("Receive: " + ErrnoText(errno));
    }
    buf_.append(chunk, static_cast<std::size_t>(n));
    received_ += static_cast<std::uint64_t>(n);
    // A return of 0 means the peer closed the connection, and no OnRead call is made for it.
    if (n > 0 && options_.OnRead) options_.OnRead(received_);
    return static_cast<std::size_t>(n);
  }
}

std::string TTcpStream::ReadLine() {
  std::string line;
  for (;;) {
    // The whole buffered remainder is taken when there is no LF yet, and the loop then fills
    // again.
    const std::size_t lf = buf_.find('\n', bufPos_);
    const std::size_t end = lf == std::string::npos ? buf_.size() : lf;
    line.append(buf_, bufPos_, end - bufPos_);
    bufPos_ = lf == std::string::npos ? buf_.size() : lf + 1;
    // One byte more for the carriage return that is dropped below.
    if (line.size() > kMaxLineBytes + (lf == std::string::npos || line.ends_with('\r') ? 1 : 0))
      throw ETransportError("Header line too long");
    if (lf != std::string::npos) break;
    if (Fill() == 0) {
      // A close before any byte of the line returns an empty string; a close partway through a
      // line throws.
      if (line.empty()) return line;
      throw ETransportError("Connection closed in the middle of a line");
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void TTcpStream::ReadBytes(std::uint64_t count, const TByteSink& sink) {
  while (count > 0) {
    // A count of 0 does nothing. Slices are handed to the sink straight from the buffer, and a
    // close before count bytes throws.
    if (bufPos_ == buf_.size() && Fill() == 0)
      throw ETransportError("Connection closed before the end of the data");
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, buf_.size() - bufPos_));
    sink(std::string_view(buf_).substr(bufPos_, take));
    bufPos_ += take;
    count -= take;
  }
}

void TTcpStream::ReadToClose(std::uint64_t limit, const TByteSink& sink) {
  std::uint64_t total = 0;
  for (;;) {
    if (bufPos_ == buf_.size() && Fill() == 0) return;
    const std::size_t take = buf_.size() - bufPos_;
    total += take;
    // The check comes before the sink call. With limit 100 and chunks of 60 and 50, the sink sees
    // only the 60 before the throw.
    if (total > limit) throw ETransportError("Answer too large");
    sink(std::string_view(buf_).substr(bufPos_, take));
    bufPos_ += take;
  }
}

void TTcpStream::Disconnect() {
  // Safe to call repeatedly: the descriptor is closed once and then marked -1.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buf_.clear();
  bufPos_ = 0;
}

}  // namespace platform
