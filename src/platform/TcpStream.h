#pragma once
// A client byte stream over TCP with the few operations the HTTP client uses.
// Every wait is bounded by a time-out and broken into short slices; between
// slices a callback may stop the transfer (the window's Stop button), so a
// blocked call never freezes the program. A TLS stream plugs in later as
// another ITcpStream.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A connect, send or receive failure (refused, reset, time-out, limits).
class ETransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The transfer was stopped by the wait callback or Abort: "Operation Canceled".
class ECanceled : public ETransportError {
 public:
  ECanceled() : ETransportError("Operation Canceled") {}
};

// Receives the bytes of a body as they arrive.
using TByteSink = std::function<void(std::string_view bytes)>;

struct TTcpOptions {
  // Longest wait for one connect, read or write, in seconds.
  int TimeoutSeconds = 60;
  // Called between waits (about every 50 ms); false stops with ECanceled.
  std::function<bool()> OnWait;
  // Called after each burst with the running counts.
  std::function<void(std::uint64_t received)> OnRead;
  std::function<void(std::uint64_t sent)> OnWrite;
};

class ITcpStream {
 public:
  virtual ~ITcpStream() = default;

  // Time-out, wait callback and progress of the stream; set before Connect.
  virtual TTcpOptions& Options() = 0;

  virtual void Connect(const std::string& host, int port) = 0;
  virtual bool Connected() const = 0;
  // The text followed by CR LF.
  virtual void WriteLine(std::string_view text) = 0;
  virtual void WriteBytes(std::string_view bytes) = 0;
  // Up to a line feed; a carriage return before it is dropped. A line longer
  // than kMaxLineBytes, or a close before the line feed of a non-empty line,
  // is an error; a close before any byte gives an empty line.
  virtual std::string ReadLine() = 0;
  // Exactly `count` bytes; an early close is an error.
  virtual void ReadBytes(std::uint64_t count, const TByteSink& sink) = 0;
  // Everything until the peer closes; more than `limit` bytes is an error.
  virtual void ReadToClose(std::uint64_t limit, const TByteSink& sink) = 0;
  virtual void Disconnect() = 0;
  // Makes a blocked or later wait fail with ECanceled (any thread).
  virtual void Abort() = 0;

  // Bytes received and sent since the last ResetCounts.
  virtual std::uint64_t Received() const = 0;
  virtual std::uint64_t Sent() const = 0;
  virtual void ResetCounts() = 0;

  static constexpr std::size_t kMaxLineBytes = 8 * 1024;
};

// Plain TCP over POSIX sockets: getaddrinfo, non-blocking I/O and poll.
class TTcpStream : public ITcpStream {
 public:
  explicit TTcpStream(TTcpOptions options = {});
  ~TTcpStream() override;
  TTcpStream(const TTcpStream&) = delete;
  TTcpStream& operator=(const TTcpStream&) = delete;

  TTcpOptions& Options() override { return options_; }

  void Connect(const std::string& host, int port) override;
  bool Connected() const override { return fd_ >= 0; }
  void WriteLine(std::string_view text) override;
  void WriteBytes(std::string_view bytes) override;
  std::string ReadLine() override;
  void ReadBytes(std::uint64_t count, const TByteSink& sink) override;
  void ReadToClose(std::uint64_t limit, const TByteSink& sink) override;
  void Disconnect() override;
  void Abort() override { aborted_ = true; }

  std::uint64_t Received() const override { return received_; }
  std::uint64_t Sent() const override { return sent_; }
  void ResetCounts() override { received_ = sent_ = 0; }

 private:
  // Waits for `events` on the socket; throws on time-out, cancel or abort.
  void Wait(short events, const char* what);
  // One read of at most `max` bytes into buf_; 0 when the peer closed.
  std::size_t Fill();
  void CheckOpen() const;

  TTcpOptions options_;
  int fd_ = -1;
  std::atomic<bool> aborted_{false};
  std::string buf_;  // bytes read ahead of the caller
  std::size_t bufPos_ = 0;
  std::uint64_t received_ = 0;
  std::uint64_t sent_ = 0;
};

}  // namespace platform
