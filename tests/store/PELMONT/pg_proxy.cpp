/*
 * Relays bytes between clients on a loopback port and the PostgreSQL server, and breaks or pauses
 * that traffic on request. One thread runs a poll loop that owns the sockets and the pairs while
 * it lives. The public calls pass it a single command through the mutex and a wake-up pipe, then
 * block until it has been applied, so a test can rely on the new state as soon as the call
 * returns. Only the command and the connection count are shared between threads.
 */
#include "pg_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pgtest {

namespace {

// The present flags are read first so that adding O_NONBLOCK keeps them.
void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A connection to the scratch server, or -1.
int ConnectToServer(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  // Tries each resolved address in turn and stops at the first that connects.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      // Back to -1, so the loop goes on and a failure on the last address is returned as -1.
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  // Set only after connecting, so that connect above waits and gives a final result.
  if (fd >= 0) NonBlocking(fd);
  return fd;
}

// Moves what `from` has to give into `pending` (only while pending is empty, so a side that
// takes nothing holds the other back). False when `from` closed or failed.
bool ReadInto(int from, std::string* pending) {
  char buf[65536];
  const ssize_t n = ::read(from, buf, sizeof buf);
  if (n > 0) {
    pending->append(buf, static_cast<size_t>(n));
    return true;
  }
  // A read of 0 means the peer closed and gives false; having nothing to read just now is no
  // failure.
  return n < 0 && (errno == EAGAIN || errno == EINTR);
}

// Writes what it can of `pending` into `to`. False when `to` failed.
bool WriteFrom(int to, std::string* pending) {
  // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would end
  // the test program.
  const ssize_t n = ::send(to, pending->data(), pending->size(), MSG_NOSIGNAL);
  if (n > 0) {
    // A send may take only part: of 100 waiting bytes, 60 taken leave 40 at the front for the next
    // round.
    pending->erase(0, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EINTR);
}

}  // namespace

// Each early return leaves port_ at 0 and no thread running, which is how ok() comes to be false.
Proxy::Proxy() {
  // The server as the environment names it now: tests point PGPORT at the relay later.
  const char* host = std::getenv("PGHOST");
  const char* port = std::getenv("PGPORT");
  if (!host || !port) return;
  server_host_ = host;
  server_port_ = port;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (!Listen()) return;
  thread_ = std::thread([this] { Run(); });
}

// The thread is told to quit and joined before the sockets are closed, because until then it may
// still be using them.
Proxy::~Proxy() {
  if (thread_.joinable()) Do(Command::kQuit);
  if (thread_.joinable()) thread_.join();
  for (Pair& p : pairs_) Close(p);
  for (int fd : kept_) ::close(fd);
  if (listener_ >= 0) ::close(listener_);
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

bool Proxy::Listen() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // port_ is 0 the first time, so the kernel picks a free port; getsockname then tells which, and
  // a later Start binds that same number.
  address.sin_port = htons(static_cast<uint16_t>(port_));
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  NonBlocking(listener_);
  port_ = ntohs(address.sin_port);
  return true;
}

void Proxy::Close(Pair& p) {
  if (p.client >= 0) ::close(p.client);
  if (p.server >= 0) ::close(p.server);
  p.client = p.server = -1;
}

// Hands the command to the relay's thread and waits until it took effect.
void Proxy::Do(Command c) {
  // The lock is held until wait releases it, so the thread cannot answer before the caller is
  // waiting.
  std::unique_lock<std::mutex> lock(mutex_);
  command_ = c;
  const char byte = 1;
  (void)!::write(wake_[1], &byte, 1);
  done_.wait(lock, [this] { return command_ == Command::kNone; });
}

void Proxy::Freeze() { Do(Command::kFreeze); }
void Proxy::Thaw() { Do(Command::kThaw); }
void Proxy::Stop() { Do(Command::kStop); }
void Proxy::Start() { Do(Command::kStart); }
void Proxy::Sever() { Do(Command::kSever); }

// Reads the published count, not pairs_, which the relay's thread changes without the lock.
int Proxy::Connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

void Proxy::Apply(Command c) {
  switch (c) {
    case Command::kFreeze:
      frozen_ = true;
      break;
    case Command::kThaw:
      frozen_ = false;
      break;
    case Command::kStop:
      for (Pair& p : pairs_) Close(p);
      pairs_.clear();
      if (listener_ >= 0) ::close(listener_);
      listener_ = -1;
      break;
    case Command::kStart:
      // Does nothing while already listening, so a repeated Start does not open a second listener.
      if (listener_ < 0) Listen();
      break;
    case Command::kSever:
      for (Pair& p : pairs_) {
        ::close(p.client);
        // Out of pairs_ the socket is no longer polled or read; it stays open until the destructor
        // closes it.
        kept_.push_back(p.server);
      }
      pairs_.clear();
      break;
    case Command::kNone:
    case Command::kQuit:
      break;
  }
}

void Proxy::Accept() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // The listener does not block, so this ends the loop once no more clients are waiting.
    if (client < 0) return;
    Pair p;
    p.client = client;
    p.server = ConnectToServer(server_host_, server_port_);
    // With the server out of reach the client is accepted and closed at once.
    if (p.server < 0) {
      ::close(client);
      continue;
    }
    pairs_.push_back(std::move(p));
  }
}

void Proxy::Run() {
  for (;;) {
    // Rebuilt each round in a fixed layout: the pipe, the listener if polled, then two entries per
    // pair, client before server. While frozen only the pipe is in it, so the thread sleeps until
    // a command arrives.
    std::vector<pollfd> fds;
    fds.push_back({wake_[0], POLLIN, 0});
    const bool relaying = !frozen_;
    if (relaying && listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
    const size_t first_pair = fds.size();
    if (relaying) {
      for (const Pair& p : pairs_) {
        // Read a side only while nothing of it waits for the other side to take it.
        fds.push_back({p.client, static_cast<short>((p.to_server.empty() ? POLLIN : 0) |
                                                    (p.to_client.empty() ? 0 : POLLOUT)),
                       0});
        fds.push_back({p.server, static_cast<short>((p.to_client.empty() ? POLLIN : 0) |
                                                    (p.to_server.empty() ? 0 : POLLOUT)),
                       0});
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;

    if (fds[0].revents != 0) {
      char drain[16];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
      // Held while the command is applied and the count updated, so the caller wakes to a count
      // that matches.
      std::lock_guard<std::mutex> lock(mutex_);
      const Command c = command_;
      if (c != Command::kNone) {
        Apply(c);
        connections_ = static_cast<int>(pairs_.size());
        command_ = Command::kNone;
        done_.notify_all();
        if (c == Command::kQuit) return;
      }
      continue;  // the set of connections may have changed
    }
    if (!relaying) continue;
    // With the listener polled, 6 entries and first_pair 2 give 2 pairs. Accept may append pairs
    // that have no entry in fds, and the loop below must not reach them.
    const size_t polled = (fds.size() - first_pair) / 2;  // the pairs polled, before new ones
    if (listener_ >= 0 && fds[1].revents != 0) Accept();

    for (size_t k = 0; k < polled; ++k) {
      Pair& p = pairs_[k];
      const pollfd& c = fds[first_pair + 2 * k];
      const pollfd& s = fds[first_pair + 2 * k + 1];
      bool alive = true;
      if (c.revents & (POLLIN | POLLHUP | POLLERR)) alive = ReadInto(p.client, &p.to_server);
      if (alive && (s.revents & (POLLIN | POLLHUP | POLLERR)))
        alive = ReadInto(p.server, &p.to_client);
      // Bytes just read are sent on in the same round; what the other side does not take waits for
      // POLLOUT.
      if (alive && !p.to_server.empty()) alive = WriteFrom(p.server, &p.to_server);
      if (alive && !p.to_client.empty()) alive = WriteFrom(p.client, &p.to_client);
      if (!alive) Close(p);
    }
    // Closed pairs are removed only after the loop, since erasing earlier would shift pairs_
    // against fds.
    std::erase_if(pairs_, [](const Pair& p) { return p.client < 0; });
    std::lock_guard<std::mutex> lock(mutex_);
    connections_ = static_cast<int>(pairs_.size());
  }
}

}  // namespace pgtest
