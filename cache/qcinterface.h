// One client session's interface over its cache: the login record, the 32 name slots, the
// searches by name and the enumeration of objects that look at the session's changes first, and
// the dispatcher that gives each request code its handler. Request errors travel as QCMes; the
// dispatcher catches them once per request and answers 0, 1 (error reply) or -1 (end the
// session). The upstream connection and its start-up are the concrete interface's (QCIntKORV).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cache/qccache.h"
#include "cache/qcservices.h"
#include "cache/qcstring.h"

// A name of request 72's answer with its 16-bit number.
struct QCNamedId {
  std::string name;
  int16_t number = 0;
};

// What the session keeps of its login and of the upstream's start-up answers.
struct QCLoginRecord {
  std::array<int32_t, 12> words{};  // login words 2 to 6 and 8 to 11 (by word number)
  QCString service;                 // bytes 48 on: the upstream service
  QCString text112;
  QCString text176;
  int32_t value70 = 0;  // upstream request 70
  int32_t value15 = 0;  // upstream request 15 (0 becomes 15)
};

class QCMes;

class QCInterface : public QCCache {
 public:
  static constexpr int NameSlotCount = 32;

  QCInterface();
  ~QCInterface() override;

  // Runs the handler of the code over the message (the session's whole buffer): 0, 1 when a
  // request error was caught (already logged), -1 when it was fatal or another failure ended it,
  // -2 when the session must end after an error reply (its upstream failed).
  int Dispatch(int code, std::span<int32_t> message);

  // What became of a login: accepted, or the cause of its refusal.
  enum LoginResult {
    kLoginAccepted = 0,
    kLoginMalformed,       // cut short or not a login
    kLoginLoop,            // it leads back to this server
    kLoginUnreachable,     // no connection to the upstream (LoginFailure() says why)
    kLoginAccountRefused,  // the upstream refused the account
    kLoginDeadline,        // the upstream did not answer in time (LoginFailure() names the wait)
    kLoginLost,            // the upstream connection failed (LoginFailure() says why)
    kLoginFailed,          // the session's start-up failed, already logged
    kLoginStopped,         // the server is stopping
    kLoginClientGone,      // the client left while its login was relayed
  };

  // A login message: kLoginAccepted (the message holds the reply), else the cause of the
  // refusal. requestedSize receives the client's word 8; self is where the cache server
  // listens: a login whose upstream service leads back there is refused, and so is one whose
  // texts are already relayed by as many logins as the settings allow, once the deadline passes.
  int Login(std::span<int32_t> message, int& requestedSize, const QCListenPoint& self,
            std::chrono::steady_clock::time_point deadline);
  // The system's reason of the last refusal, or the wait that ran out.
  const std::string& LoginFailure() const { return loginFailure_; }
  // The upstream service text of a login (bytes 48 on, at most 64), "" when the login is shorter.
  static std::string LoginService(std::span<const int32_t> login);
  // Connects to the upstream service, relays the login and starts the session: kLoginAccepted,
  // or the cause of the refusal.
  virtual int Connect(std::span<int32_t> message, const std::string& service) = 0;
  // A descriptor that becomes readable when the session is stopped: every wait on the upstream
  // ends then (-1: none).
  void SetStopSignal(int descriptor) { stopSignal_ = descriptor; }
  int StopSignal() const { return stopSignal_; }
  // The client's connection: once its client has left, every wait on the upstream ends, so that
  // nothing is held for a client that is gone (-1: none).
  void SetClientWatch(int descriptor) { clientWatch_ = descriptor; }
  int ClientWatch() const { return clientWatch_; }
  // True once the client of the watched connection has left.
  bool ClientGone() const;
  // Misses of this session not written to the log: only the first one of a session is.
  int UnwrittenMisses() const { return unwrittenMisses_; }
  // Forgets the session's cache and closes its upstream connection.
  virtual void Disconnect() = 0;
  // Sends the 32 name slots upstream.
  virtual void StoreNameSlots() = 0;

  // 0, or 1 when the slot is outside 0 to 31.
  int SetNameSlot(const std::string& name, int slot);
  // Empties the first slot holding exactly the name: 0, or 1 when none does.
  int RemoveNameSlot(const std::string& name);
  const std::string& NameSlot(int slot) const {
    return nameSlots_[static_cast<std::size_t>(slot)].str();
  }
  std::array<std::string, NameSlotCount> NameSlots() const;

  // Mode bits: 1 a changed object carries the name, 4 a changed object gave it up, 2 the
  // upstream knows it (unless a change took it away). The id, or 0.
  uint32_t FindByName(const std::string& name, int mode);
  int NameInUseForSet(const std::string& name);
  int NameInUse(const std::string& name);
  // The object after the id (0: the first): the session's new objects, then the upstream's.
  uint32_t NextObject(uint32_t id);

  const QCLoginRecord& LoginRecord() const { return login_; }
  const std::vector<QCNamedId>& NamedIds() const { return namedIds_; }

 protected:
  using Message = std::span<int32_t>;

  // The request handlers. The dispatch table (qcdispatch.cpp) gives each request code its
  // handler and is the one place where the codes are written.
  virtual int OnUnsupported(Message m);
  virtual int OnAcknowledge(Message m);

  // Objects (qcobjhandlers.cpp).
  virtual int OnNewId(Message m);
  virtual int OnCreateObject(Message m);
  virtual int OnFindByName(Message m);
  virtual int OnNextObject(Message m);
  virtual int OnGetTypeCode(Message m);
  virtual int OnGetRecord(Message m);
  virtual int OnGetValues(Message m);
  virtual int OnSetValues(Message m);
  virtual int OnGetData(Message m);
  virtual int OnSetData(Message m);
  virtual int OnGetName(Message m);
  virtual int OnSetName(Message m);
  virtual int OnClearName(Message m);
  virtual int OnGetFather(Message m);
  virtual int OnDetachFromFather(Message m);
  virtual int OnGetSon(Message m);
  virtual int OnAddSon(Message m);
  virtual int OnGetRelation(Message m);
  virtual int OnAddRelation(Message m);
  virtual int OnRemoveRelation(Message m);
  virtual int OnListContents(Message m);
  virtual int OnGetDate(Message m);
  virtual int OnFormatDate(Message m);
  virtual int OnSetCreationDate(Message m);
  virtual int OnSetChangeDate(Message m);
  virtual int OnDeleteObject(Message m);

  // The session, its tables and base directory, writability, commit, name slots
  // (qcbasehandlers.cpp).
  virtual int OnGetStartValues(Message m);
  virtual int OnGetFirstStartValue(Message m);
  virtual int OnGetBaseName(Message m);
  virtual int OnGetSessionNumber(Message m);
  virtual int OnGetTableComponent(Message m);
  virtual int OnNextTableComponent(Message m);
  virtual int OnDumpIndirection(Message m);
  virtual int OnGetBaseWindow(Message m);
  virtual int OnGetBaseSummary(Message m);
  virtual int OnGetClassList(Message m);
  virtual int OnGetClassIds(Message m);
  virtual int OnGetClassSlot(Message m);
  virtual int OnGetClassIdAt(Message m);
  virtual int OnUpdateClassSlots(Message m);
  virtual int OnResetClasses(Message m);
  virtual int OnTestWritable(Message m);
  virtual int OnCheckWritable(Message m);
  virtual int OnCommit(Message m);
  virtual int OnRollback(Message m);
  virtual int OnGetNameSlots(Message m);
  virtual int OnSetNameSlots(Message m);
  virtual int OnSetNameSlot(Message m);
  virtual int OnRemoveNameSlot(Message m);

  // Relayed upstream as they are: the upstream interface supplies them.
  virtual int OnRelayCountOfType(Message m) = 0;
  virtual int OnRelayNamedIds(Message m) = 0;

  QCLoginRecord& LoginData() { return login_; }
  void SetLoginFailure(std::string text) { loginFailure_ = std::move(text); }
  void SetNameSlotsFrom(const std::array<std::string, NameSlotCount>& names);
  void ReplaceNamedIds(std::vector<QCNamedId> ids) { namedIds_ = std::move(ids); }

 private:
  using Handler = int (QCInterface::*)(Message);
  // The handler of a request code (qcdispatch.cpp); OnUnsupported for a code it does not list.
  static Handler HandlerOf(int code);
  // Writes a failure caught by the dispatcher, or counts it when it is a later miss.
  void LogFailure(const QCMes& error);

  std::array<QCString, NameSlotCount> nameSlots_;
  std::vector<QCNamedId> namedIds_;
  QCLoginRecord login_;
  std::string loginFailure_;
  int stopSignal_ = -1;
  int clientWatch_ = -1;
  bool missWritten_ = false;
  int unwrittenMisses_ = 0;
};
