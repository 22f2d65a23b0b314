// One connection of the upstream stand-in server: the login (accepted when the account named in
// its last text is listed in the base), then one framed request after another, each answered in
// its own words as the cache server reads them. Owns its SQLite connection and its session
// number; undoes an unfinished commit and frees its locks when the connection ends. A request
// refused for its own words (an object that does not exist...) gets an error answer (request code
// kept, -1 in the last word); one that the base could not serve (busy past its time, a storage
// failure) gets kWireReplyFailed in word 0; both are logged with their reason; never a crash.
#pragma once

#include "platform/upstream/upstore.h"

#include <functional>
#include <string>

class UpSession {
 public:
  // Told of every framed request code, in the order served.
  using Observer = std::function<void(int code)>;

  // One line per failed request.
  using Logger = std::function<void(const std::string& line)>;

  UpSession(const std::string& basePath, Observer observer, int busyMs = UpStore::DefaultBusyMs,
            Logger log = {});
  ~UpSession();

  // Serves the connection until the peer closes or the wire fails: "" when the peer ended a
  // session it had logged into, else what went wrong (a refused login, a broken wire).
  std::string Serve(int fd);
  // Turns a 60-word login (host order) into its answer; true when accepted (word 4 non-zero).
  bool Login(UpWords& login);
  // Turns a request into its answer in place; word 1 becomes the answer's length.
  void Handle(UpWords& msg);

  std::int32_t SessionNumber() const { return sid_; }

 private:
  void Dispatch(UpWords& msg);

  UpStore store_;
  Observer observer_;
  Logger log_;
  std::int32_t sid_ = 0;
};
