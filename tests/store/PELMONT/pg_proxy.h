// A TCP relay between the store and the scratch PostgreSQL server (PGHOST, PGPORT), run by a
// thread of the test, that plays a server which stops answering, goes away, comes back, or
// loses its network while it keeps its sessions.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pgtest {

class Proxy {
 public:
  // Listens on 127.0.0.1 on a free port. ok() tells whether that worked.
  Proxy();
  ~Proxy();
  Proxy(const Proxy&) = delete;
  Proxy& operator=(const Proxy&) = delete;

  bool ok() const { return port_ != 0; }
  int port() const { return port_; }
  std::string port_text() const { return std::to_string(port_); }

  // Stops relaying in both directions and taking new connections; every connection stays
  // open (a frozen server: the kernel takes the bytes, nobody answers).
  void Freeze();
  // Relays again, from where it stopped.
  void Thaw();
  // Closes every connection on both sides and stops listening (the server went away).
  void Stop();
  // Listens again on the same port (the server is back).
  void Start();
  // Closes the clients' side of every connection and keeps the server's side open and silent
  // (the network went away: the server keeps the sessions, waiting for clients that are gone).
  void Sever();
  // Connections relayed now.
  int Connections();

 private:
  struct Pair {
    int client = -1, server = -1;
    std::string to_server, to_client;  // bytes read from one side, not yet written to the other
  };
  enum class Command { kNone, kFreeze, kThaw, kStop, kStart, kSever, kQuit };

  void Run();
  void Do(Command c);
  void Apply(Command c);
  void Accept();
  bool Listen();
  void Close(Pair& p);

  std::string server_host_, server_port_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  bool frozen_ = false;
  std::vector<Pair> pairs_;
  std::vector<int> kept_;  // server sides of severed connections

  std::mutex mutex_;
  std::condition_variable done_;
  Command command_ = Command::kNone;
  int connections_ = 0;
  std::thread thread_;
};

}  // namespace pgtest
