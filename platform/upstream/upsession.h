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

class UpRequest;

class UpSession {
 public:
  // Told of every framed request code, in the order served.
  using Observer = std::function<void(int code)>;

  // One line per failed request.
  using Logger = std::function<void(const std::string& line)>;

  // Gives the session its number, never given before.
  using Numbers = std::function<std::int32_t()>;

  UpSession(const std::string& basePath, Observer observer, Numbers numbers,
            int busyMs = UpStore::DefaultBusyMs, Logger log = {});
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
  using Handler = void (UpSession::*)(UpRequest& r, UpWords& msg);
  struct Route {
    std::int32_t code;
    Handler handler;
  };
  // Every request served, beside its handler: the one place where the codes are written.
  static const Route kRoutes[];

  void Dispatch(UpWords& msg);
  // The id, or a refusal ("no such object") when the base does not hold it.
  UpId Known(UpId id);

  // The handlers: each reads its request's words and writes its answer over them.
  void OnSetValues(UpRequest& r, UpWords& msg);
  void OnAddSon(UpRequest& r, UpWords& msg);
  void OnSetName(UpRequest& r, UpWords& msg);
  void OnNewId(UpRequest& r, UpWords& msg);
  void OnAddRelation(UpRequest& r, UpWords& msg);
  void OnCreateObject(UpRequest& r, UpWords& msg);
  void OnSetData(UpRequest& r, UpWords& msg);
  void OnGetSecondStartValue(UpRequest& r, UpWords& msg);
  void OnGetDate(UpRequest& r, UpWords& msg);
  void OnCountOfType(UpRequest& r, UpWords& msg);
  void OnFindByName(UpRequest& r, UpWords& msg);
  void OnGetFather(UpRequest& r, UpWords& msg);
  void OnGetData(UpRequest& r, UpWords& msg);
  void OnGetValues(UpRequest& r, UpWords& msg);
  void OnGetName(UpRequest& r, UpWords& msg);
  void OnGetTypeCode(UpRequest& r, UpWords& msg);
  void OnNextId(UpRequest& r, UpWords& msg);
  void OnGetSon(UpRequest& r, UpWords& msg);
  void OnGetRelation(UpRequest& r, UpWords& msg);
  void OnGetTableComponent(UpRequest& r, UpWords& msg);
  void OnDetachFromFather(UpRequest& r, UpWords& msg);
  void OnClearName(UpRequest& r, UpWords& msg);
  void OnDeleteObject(UpRequest& r, UpWords& msg);
  void OnRemoveRelation(UpRequest& r, UpWords& msg);
  void OnPrepareNewObject(UpRequest& r, UpWords& msg);
  void OnListContents(UpRequest& r, UpWords& msg);
  void OnGetBaseWindow(UpRequest& r, UpWords& msg);
  void OnGetClassList(UpRequest& r, UpWords& msg);
  void OnGetClassIds(UpRequest& r, UpWords& msg);
  void OnGetBaseName(UpRequest& r, UpWords& msg);
  void OnGetFirstStartValue(UpRequest& r, UpWords& msg);
  void OnGetNamedIds(UpRequest& r, UpWords& msg);
  void OnDumpIndirection(UpRequest& r, UpWords& msg);
  void OnGetClassSlot(UpRequest& r, UpWords& msg);
  void OnTestWritable(UpRequest& r, UpWords& msg);
  void OnCheckWritable(UpRequest& r, UpWords& msg);
  void OnReleaseLocks(UpRequest& r, UpWords& msg);
  void OnGetSessionNumber(UpRequest& r, UpWords& msg);
  void OnNeighbour(UpRequest& r, UpWords& msg);
  void OnGetNameSlots(UpRequest& r, UpWords& msg);
  void OnSetNameSlots(UpRequest& r, UpWords& msg);
  void OnGetClassSlots(UpRequest& r, UpWords& msg);
  void OnBeginCommit(UpRequest& r, UpWords& msg);
  void OnEndCommit(UpRequest& r, UpWords& msg);
  void OnEndRollback(UpRequest& r, UpWords& msg);
  void OnMarkWritten(UpRequest& r, UpWords& msg);
  void OnGetChangedIds(UpRequest& r, UpWords& msg);
  void OnNameInUse(UpRequest& r, UpWords& msg);

  UpStore store_;
  Observer observer_;
  Logger log_;
  Numbers numbers_;
  std::int32_t sid_ = 0;
  std::int64_t seen_ = 0;  // the last change of another session that this one was told of
};
