// The bound on logins relayed at once with the same texts. A login that leads back to this
// server through any route (a port forward, a proxy, a tunnel) arrives again with the texts it
// had: counting the logins of each set of texts that wait on their upstream stops such a loop at
// a known depth, where it unwinds when the waiting login's deadline passes. Genuine clients that
// log in with the same texts at once only wait for a turn. Process-wide; any thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class QCRelayTurn {
 public:
  // Waits until fewer than depth logins with these texts are relayed: true with a turn taken,
  // false when the deadline passed first or stopped() said so (the login is not wanted any
  // more: checked before any turn is taken, and every 100 ms).
  bool Take(const std::string& texts, int depth, std::chrono::steady_clock::time_point deadline,
            const std::function<bool()>& stopped);
  // Gives the turn back (also when the object goes).
  void Release();
  ~QCRelayTurn() { Release(); }

  // True when the last Take had to wait: as many logins with these texts were being relayed.
  bool Waited() const { return waited_; }

  // Logins with these texts being relayed now.
  static int Relayed(const std::string& texts);

 private:
  std::string texts_;
  bool held_ = false;
  bool waited_ = false;
};
