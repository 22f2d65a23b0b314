// A session's client of its upstream object server: one socket connected at construction to the
// service named in the client's login, the login relay, and one stub per upstream request that
// fills the request's words, exchanges it and reads the answer words the cache server uses.
// Answers are read only within their own length. Every wait on the upstream (connection, login,
// each answer) is bounded by the wait given at construction and ends at once when the session is
// stopped. After the login, a failed send or receive throws QCMes 26014 or 26013 (an answer not
// come in time 26032) with the fatal flag, asking for an error reply before the session ends; an
// answer saying that the upstream could not serve the request throws 26034 without it; a request
// too long for the buffer throws 26014 without it. Runs on its session's thread only, one request
// at a time; never decides policy.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cache/qcsocket.h"

// One line of the component numbers: a class name and its number (-1 when the table has none).
struct QCIndirection {
  std::string name;
  int number = 0;
};

class QCClientKorv : public QCSocket {
 public:
  static constexpr int BufferWords = 16384;
  static constexpr int AllValues = 16374;  // most values asked by GetAllValues
  static constexpr int PairsPerMessage = 2000;
  static constexpr int NameSlots = 32;

  // The fatal flag of a failure after which the client still gets an error reply.
  static constexpr int ReplyThenEnd = 2;
  // The fatal flag of a wait given up because the client left: nobody is owed a reply or a line.
  static constexpr int ClientGone = 3;

  // Connects at once, within waitMs (0: no bound), ending early once cancel (a descriptor, -1
  // none) is readable or the peer of watch (the client's connection, -1 none) has left; a failure
  // stays in LastError(). The same bounds hold for every later wait.
  explicit QCClientKorv(const char* service, int waitMs = 0, int cancel = -1, int watch = -1);
  ~QCClientKorv() override;

  // Sends the login (length in its word 1) in network order and copies the answer back over it.
  // 0, or 1 (nothing logged) with the failure in LastError(): ETIMEDOUT when no answer came in
  // time.
  int Login(std::span<int32_t> login);
  // The wait given at construction, in whole seconds.
  int WaitSeconds() const { return waitMs_ / 1000; }
  // Sends the buffer (word 1 words when positive, else the previous length) and receives the
  // answer into it.
  void Exchange();
  // Exchanges a caller's whole message (word 1 words) and copies the answer back over it.
  void Forward(std::span<int32_t> message);
  // The answer of the last exchange.
  std::span<const int32_t> Answer() const;

  void SetValues(uint32_t id, std::span<const int32_t> values);
  void AddSon(uint32_t father, uint32_t son);
  void SetName(uint32_t id, const std::string& name);
  uint32_t NewId();
  void AddRelation(uint32_t id, int32_t kind, uint32_t other);
  void CreateObject(uint32_t id, int32_t typeCode);
  void SetData(uint32_t id, std::span<const int32_t> data);
  int32_t GetSecondStartValue();
  std::array<int32_t, 4> GetDate(uint32_t id, int which);
  int32_t CountOfType(int32_t typeCode);
  uint32_t FindByName(const std::string& name);  // 0 when the upstream knows no such name
  uint32_t GetFather(uint32_t id);
  std::vector<int32_t> GetData(uint32_t id);
  std::vector<int32_t> GetValues(uint32_t id, int first, int maximum);
  std::vector<int32_t> GetAllValues(uint32_t id) { return GetValues(id, 1, AllValues); }
  std::string GetName(uint32_t id);
  int32_t GetTypeCode(uint32_t id);  // negative when the upstream does not know the id
  uint32_t Request41(uint32_t id);
  uint32_t GetSon(uint32_t id, int n);
  // The n-th relation (from 1): its kind word and other id (0 after the last).
  void GetRelation(uint32_t id, int n, int32_t& kind, uint32_t& other);
  // The id at the cursor (0 or less at the end); the cursor advances by 1.
  int32_t GetTableComponent(int32_t typeCode, int& cursor);
  void DetachFromFather(uint32_t id);
  void ClearName(uint32_t id);
  void DeleteObject(uint32_t id);
  void RemoveRelation(uint32_t id, int32_t kind, uint32_t other);
  void Request57(uint32_t id);
  // Up to maximum pairs (value, id) from the cursor (from 1); the cursor advances by their count.
  std::vector<std::pair<int32_t, uint32_t>> ListContents(uint32_t id, int& cursor, int maximum);
  void GetBaseWindow(int& scale, std::array<int32_t, 4>& window);
  // The first slots (from 1) and the size values of the class ranges.
  void GetClassList(std::vector<int32_t>& firstSlots, std::vector<int32_t>& values);
  // Appends the class slot ids from the cursor, which moves on; returns the ids left.
  int32_t GetClassIds(int& cursor, std::vector<uint32_t>& ids);
  std::string GetBaseName();
  int32_t GetFirstStartValue();
  // Sends the class objects' names (at most 512) and reads back the component numbers; writes
  // the dump to the file log. One line per answered name that is among the given names.
  std::vector<QCIndirection> DumpIndirection(const std::vector<std::string>& classNames);
  uint32_t GetClassSlot(int32_t range, int32_t n);
  int32_t TestWritable(uint32_t id, int32_t sid);   // the answer's last word: 0 = free
  int32_t CheckWritable(int32_t sid, uint32_t id);  // the answer's last word: 0 = allowed
  void Request81(int32_t sid);
  int32_t Request82();
  uint32_t Request85(int32_t typeCode, uint32_t id, int32_t direction);
  // The 32 name slots; false (nothing written) when the upstream has none.
  bool GetNameSlots(std::array<std::string, NameSlots>& names);
  int32_t SetNameSlots(const std::array<std::string, NameSlots>& names);
  // The (class slot, id) pairs of the answer; the whole answer stays in Answer().
  std::vector<std::pair<int32_t, uint32_t>> Request100();
  int32_t Commit();
  void Rollback();
  void Request103();
  // The pairs (id, value), at most 2000 a message.
  void MarkWritten(std::span<const std::pair<uint32_t, int32_t>> pairs);
  // Appends the changed ids from the cursor (from 0), which moves on; returns the "more" word.
  int32_t GetChangedIds(int& cursor, std::vector<uint32_t>& ids);
  int32_t NameInUse(const std::string& name);  // the answer's last word: non-zero = in use

 private:
  // Clears the buffer's first n words and sets words 0 and 1; n must fit the buffer.
  void Prepare(int32_t code, int n);
  void PutText(int at, const std::string& text, int words);
  // Word i of the answer, 0 beyond its length.
  int32_t At(int i) const;
  // How many of count words from word first the answer really holds.
  int Held(int first, int32_t count) const;
  [[noreturn]] void Fail(int number, int fatal, int line) const;
  // Throws what a failed send or receive of an exchange means.
  [[noreturn]] void FailExchange(int number, int line) const;

  int waitMs_ = 0;
};
