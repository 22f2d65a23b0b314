#include "cache/qcclientkorv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcmessage.h"
#include "platform/upstream/wirecodes.h"

namespace {

constexpr int32_t kBlanks = 0x20202020;
constexpr int kIndirectionNames = 512;
constexpr int kIndirectionTable = 1029;  // first word of the answer's 16-bit table
constexpr int kIndirectionLength = 1029;

int WordsOf(const std::string& text) { return static_cast<int>((text.size() + 3) / 4); }

// A name as an 8-character field holds it: cut to 8 characters, without trailing blanks.
std::string Field8(const std::string& name) {
  std::string s = name.substr(0, 8);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

QCClientKorv::QCClientKorv(const char* service, int waitMs, int cancel, int watch)
    : QCSocket(service, BufferWords, nullptr), waitMs_(waitMs) {
  SetLimits(waitMs, cancel, watch);
  Connect();
}

QCClientKorv::~QCClientKorv() = default;

void QCClientKorv::Fail(int number, int fatal, int line) const {
  QCMes m(kQCMesError, number, ServiceName().str(), std::string(std::strerror(EMSGSIZE)));
  m.SetWhere("QCClientKorv", line);
  m.SetFatal(fatal);
  m.Throw();
}

void QCClientKorv::FailExchange(int number, int line) const {
  const int code = Buffer()[kQCMessageCode];
  QCMes m;
  if (LastError() == ECONNABORTED) {
    m.SetFatal(ClientGone);
    m.Throw();
  }
  if (LastError() == ETIMEDOUT)
    m = QCMes(kQCMesError, kQCMesUpstreamDeadline, ServiceName().str(),
              "requ\xEAte " + std::to_string(code), WaitSeconds());
  else
    m = QCMes(kQCMesError, number, ServiceName().str(), std::string(std::strerror(LastError())));
  m.SetWhere("QCClientKorv", line);
  m.SetFatal(ReplyThenEnd);
  m.Throw();
}

int QCClientKorv::Login(std::span<int32_t> login) {
  const int n = std::clamp<int>(login.size() > 1 ? login[1] : 0, 0, static_cast<int>(login.size()));
  if (SetMessage(login.first(static_cast<std::size_t>(n))) != 0 || WriteRaw() != 0 ||
      ReadRaw() != 0)
    return 1;
  const int back = std::min<int>(MessageLength(), static_cast<int>(login.size()));
  std::copy_n(Buffer(), back, login.begin());
  return 0;
}

void QCClientKorv::Exchange() {
  const int32_t length = Buffer()[kQCMessageLength];
  const int32_t code = Buffer()[kQCMessageCode];
  if (length > 0 && SetMessageLength(length) != 0) Fail(kQCMesUpstreamSend, 0, __LINE__);
  if (Send() != 0) FailExchange(kQCMesUpstreamSend, __LINE__);
  if (Receive() != 0) {
    Buffer()[kQCMessageCode] = code;
    FailExchange(kQCMesUpstreamReceive, __LINE__);
  }
  // The upstream could not serve it (its base busy past its deadline...): no answer to read,
  // and no object to call unknown.
  if (MessageLength() >= 1 && Buffer()[kQCMessageCode] == kWireReplyFailed) {
    QCMes m(kQCMesError, kQCMesUpstreamFailed, ServiceName().str(), code);
    m.SetWhere("QCClientKorv", __LINE__);
    m.Throw();
  }
}

void QCClientKorv::Forward(std::span<int32_t> message) {
  const int n = message.size() > 1 ? message[1] : 0;
  if (n < 1 || n > static_cast<int>(message.size()) ||
      SetMessage(message.first(static_cast<std::size_t>(n))) != 0)
    Fail(kQCMesUpstreamSend, 0, __LINE__);
  Exchange();
  const int back = std::min<int>(MessageLength(), static_cast<int>(message.size()));
  std::copy_n(Buffer(), back, message.begin());
}

std::span<const int32_t> QCClientKorv::Answer() const {
  return std::span<const int32_t>(
      Buffer(), static_cast<std::size_t>(std::clamp(MessageLength(), 0, Capacity())));
}

void QCClientKorv::Prepare(int32_t code, int n) {
  if (n < 2 || n > Capacity()) Fail(kQCMesUpstreamSend, 0, __LINE__);
  std::fill_n(Buffer(), n, 0);
  Buffer()[kQCMessageCode] = code;
  Buffer()[kQCMessageLength] = n;
}

void QCClientKorv::PutText(int at, const std::string& text, int words) {
  PackString(text, Words().subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(words)),
             static_cast<int>(text.size()), words);
}

int32_t QCClientKorv::At(int i) const {
  return i >= 0 && i < MessageLength() && i < Capacity() ? Buffer()[i] : 0;
}

int QCClientKorv::Held(int first, int32_t count) const {
  const int available = std::min(MessageLength(), Capacity()) - first;
  return std::max(0, std::min<int>(count, available));
}

void QCClientKorv::SetValues(uint32_t id, std::span<const int32_t> values) {
  const int n = static_cast<int>(values.size());
  Prepare(kWireSetValues, n + 5);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = n;
  std::copy(values.begin(), values.end(), Buffer() + 4);
  Exchange();
}

void QCClientKorv::AddSon(uint32_t father, uint32_t son) {
  Prepare(kWireAddSon, 4);
  Buffer()[2] = static_cast<int32_t>(father);
  Buffer()[3] = static_cast<int32_t>(son);
  Exchange();
}

void QCClientKorv::SetName(uint32_t id, const std::string& name) {
  const int k = WordsOf(name);
  Prepare(kWireSetName, k + 5);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = static_cast<int32_t>(name.size());
  PutText(4, name, k);
  Exchange();
}

uint32_t QCClientKorv::NewId() {
  Prepare(kWireNewId, 2);
  Exchange();
  return static_cast<uint32_t>(At(2));
}

void QCClientKorv::AddRelation(uint32_t id, int32_t kind, uint32_t other) {
  Prepare(kWireAddRelation, 5);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = kind;
  Buffer()[4] = static_cast<int32_t>(other);
  Exchange();
}

void QCClientKorv::CreateObject(uint32_t id, int32_t typeCode) {
  Prepare(kWireCreateObject, 4);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = typeCode;
  Exchange();
}

void QCClientKorv::SetData(uint32_t id, std::span<const int32_t> data) {
  const int n = static_cast<int>(data.size());
  Prepare(kWireSetData, n + 4);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = n;
  std::copy(data.begin(), data.end(), Buffer() + 4);
  Exchange();
}

int32_t QCClientKorv::GetSecondStartValue() {
  Prepare(kWireUpGetSecondStartValue, 2);
  Exchange();
  return At(2);
}

std::array<int32_t, 4> QCClientKorv::GetDate(uint32_t id, int which) {
  Prepare(kWireGetDate, 9);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = which;
  Exchange();
  return {At(5), At(6), At(7), At(8)};
}

int32_t QCClientKorv::CountOfType(int32_t typeCode) {
  Prepare(kWireCountOfType, 4);
  Buffer()[2] = typeCode;
  Exchange();
  return At(3);
}

uint32_t QCClientKorv::FindByName(const std::string& name) {
  const int k = WordsOf(name);
  Prepare(kWireFindByName, k + 5);
  Buffer()[2] = static_cast<int32_t>(name.size());
  PutText(3, name, k);
  Exchange();
  const int last = MessageLength() - 1;
  return At(last) == 0 ? static_cast<uint32_t>(At(last - 1)) : 0;
}

uint32_t QCClientKorv::GetFather(uint32_t id) {
  Prepare(kWireGetFather, 4);
  Buffer()[2] = static_cast<int32_t>(id);
  Exchange();
  return static_cast<uint32_t>(At(3));
}

std::vector<int32_t> QCClientKorv::GetData(uint32_t id) {
  Prepare(kWireGetData, 3);
  Buffer()[2] = static_cast<int32_t>(id);
  Exchange();
  return std::vector<int32_t>(Buffer() + 4, Buffer() + 4 + Held(4, At(3)));
}

std::vector<int32_t> QCClientKorv::GetValues(uint32_t id, int first, int maximum) {
  Prepare(kWireGetValues, 6);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = first;
  Buffer()[4] = maximum;
  Exchange();
  return std::vector<int32_t>(Buffer() + 6, Buffer() + 6 + Held(6, std::min(At(5), maximum)));
}

std::string QCClientKorv::GetName(uint32_t id) {
  Prepare(kWireGetName, 4);
  Buffer()[2] = static_cast<int32_t>(id);
  Exchange();
  const int32_t length = At(3);
  const int words = Held(4, length > 0 ? (length + 3) / 4 : 0);
  std::string name;
  UnpackString(name, std::span<const int32_t>(Buffer() + 4, static_cast<std::size_t>(words)), words,
               std::min(length, words * 4));
  return name;
}

int32_t QCClientKorv::GetTypeCode(uint32_t id) {
  Prepare(kWireGetTypeCode, 4);
  Buffer()[2] = static_cast<int32_t>(id);
  Exchange();
  return At(3);
}

uint32_t QCClientKorv::Request41(uint32_t id) {
  Prepare(kWireUpNextId, 4);
  Buffer()[2] = id != 0 ? 1 : 0;
  Buffer()[3] = static_cast<int32_t>(id);
  Exchange();
  return static_cast<uint32_t>(At(3));
}

uint32_t QCClientKorv::GetSon(uint32_t id, int n) {
  Prepare(kWireGetSon, 5);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = n;
  Exchange();
  return static_cast<uint32_t>(At(4));
}

void QCClientKorv::GetRelation(uint32_t id, int n, int32_t& kind, uint32_t& other) {
  Prepare(kWireGetRelation, 6);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = n;
  Exchange();
  kind = At(4);
  other = static_cast<uint32_t>(At(5));
}

int32_t QCClientKorv::GetTableComponent(int32_t typeCode, int& cursor) {
  Prepare(kWireGetTableComponent, 5);
  Buffer()[2] = typeCode;
  Buffer()[3] = cursor;
  Exchange();
  ++cursor;
  return At(4);
}

void QCClientKorv::DetachFromFather(uint32_t id) {
  Prepare(kWireDetachFromFather, 3);
  Buffer()[2] = static_cast<int32_t>(id);
  Exchange();
}

void QCClientKorv::ClearName(uint32_t id) {
  Prepare(kWireClearName, 3);
  Buffer()[2] = static_cast<int32_t>(id);
  Exchange();
}

void QCClientKorv::DeleteObject(uint32_t id) {
  Prepare(kWireDeleteObject, 3);
  Buffer()[2] = static_cast<int32_t>(id);
  Exchange();
}

void QCClientKorv::RemoveRelation(uint32_t id, int32_t kind, uint32_t other) {
  Prepare(kWireRemoveRelation, 6);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = kind;
  Buffer()[4] = static_cast<int32_t>(other);
  Exchange();
}

void QCClientKorv::Request57(uint32_t id) {
  Prepare(kWirePrepareNewObject, 6);
  Buffer()[2] = static_cast<int32_t>(id);
  Exchange();
}

std::vector<std::pair<int32_t, uint32_t>> QCClientKorv::ListContents(uint32_t id, int& cursor,
                                                                     int maximum) {
  Prepare(kWireListContents, 5);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = cursor;
  Buffer()[4] = maximum;
  Exchange();
  const int n = std::min(At(5), maximum);
  const int held = std::min(Held(6, n), Held(6 + std::max(n, 0), n));
  std::vector<std::pair<int32_t, uint32_t>> pairs;
  for (int i = 0; i < held; ++i)
    pairs.emplace_back(At(6 + n + i), static_cast<uint32_t>(At(6 + i)));
  cursor += held;
  return pairs;
}

void QCClientKorv::GetBaseWindow(int& scale, std::array<int32_t, 4>& window) {
  Prepare(kWireGetBaseWindow, 2);
  Exchange();
  scale = At(2) / 100;
  window = {At(3), At(4), At(5) + 1, At(6) + 1};
}

void QCClientKorv::GetClassList(std::vector<int32_t>& firstSlots, std::vector<int32_t>& values) {
  Prepare(kWireGetClassList, 2);
  Exchange();
  const int c = std::max(0, At(2));
  const int held = std::min(Held(4, c), Held(4 + c, c));
  firstSlots.assign(Buffer() + 4, Buffer() + 4 + held);
  values.assign(Buffer() + 4 + c, Buffer() + 4 + c + held);
}

int32_t QCClientKorv::GetClassIds(int& cursor, std::vector<uint32_t>& ids) {
  Prepare(kWireGetClassIds, 4);
  Buffer()[3] = cursor;
  Exchange();
  const int n = Held(4, At(1) - 4);
  for (int i = 0; i < n; ++i) ids.push_back(static_cast<uint32_t>(At(4 + i)));
  cursor = At(3);
  return At(2);
}

std::string QCClientKorv::GetBaseName() {
  Prepare(kWireGetBaseName, 2);
  Exchange();
  const int last = MessageLength() - 1;
  const int words = Held(3, last - 3);
  const int32_t length = std::clamp(At(last), 0, words * 4);
  std::string name;
  UnpackString(name, std::span<const int32_t>(Buffer() + 3, static_cast<std::size_t>(words)), words,
               length);
  return name;
}

int32_t QCClientKorv::GetFirstStartValue() {
  Prepare(kWireGetFirstStartValue, 2);
  Exchange();
  return At(2);
}

std::vector<QCIndirection> QCClientKorv::DumpIndirection(
    const std::vector<std::string>& classNames) {
  const int count = std::min<int>(static_cast<int>(classNames.size()), kIndirectionNames);
  Prepare(kWireDumpIndirection, kIndirectionLength);
  Buffer()[2] = 5;
  Buffer()[3] = kIndirectionLength;
  Buffer()[4] = count;
  std::fill_n(Buffer() + 5, 2 * kIndirectionNames, kBlanks);
  for (int i = 0; i < count; ++i)
    PutText(5 + 2 * i, classNames[static_cast<std::size_t>(i)].substr(0, 8), 2);
  Exchange();

  // The table's 16-bit numbers come with the halves of each word exchanged.
  std::array<int32_t, kIndirectionNames> words{};
  for (int k = 0; k < kIndirectionNames; ++k)
    words[static_cast<std::size_t>(k)] = At(kIndirectionTable + k);
  SwapHalfWords(words);
  std::array<uint16_t, 2 * kIndirectionNames> table{};
  std::memcpy(table.data(), words.data(), sizeof words);

  QCMes::LogFile("indirection des composants");
  std::vector<QCIndirection> lines;
  for (int i = 0; i < kIndirectionNames; ++i) {
    const int32_t field[2] = {At(5 + 2 * i), At(6 + 2 * i)};
    std::string name;
    UnpackString(name, field, 2, 8);
    if (name.empty() || std::none_of(classNames.begin(), classNames.end(),
                                     [&](const std::string& c) { return Field8(c) == name; }))
      continue;
    int number = -1;
    for (int j = 0; j < kIndirectionNames; ++j) {
      if (table[static_cast<std::size_t>(j)] == i + 1) {
        number = j + 1;
        break;
      }
    }
    QCMes::LogFile(name + " = " + std::to_string(number));
    lines.push_back({name, number});
  }
  return lines;
}

uint32_t QCClientKorv::GetClassSlot(int32_t range, int32_t n) {
  Prepare(kWireGetClassSlot, 6);
  Buffer()[2] = range;
  Buffer()[3] = n;
  Exchange();
  return static_cast<uint32_t>(At(4));
}

int32_t QCClientKorv::TestWritable(uint32_t id, int32_t sid) {
  Prepare(kWireTestWritable, 4);
  Buffer()[2] = static_cast<int32_t>(id);
  Buffer()[3] = sid;
  Exchange();
  return At(MessageLength() - 1);
}

int32_t QCClientKorv::CheckWritable(int32_t sid, uint32_t id) {
  Prepare(kWireCheckWritable, 4);
  Buffer()[2] = sid;
  Buffer()[3] = static_cast<int32_t>(id);
  Exchange();
  return At(MessageLength() - 1);
}

void QCClientKorv::Request81(int32_t sid) {
  Prepare(kWireReleaseLocks, 3);
  Buffer()[2] = sid;
  Exchange();
}

int32_t QCClientKorv::Request82() {
  Prepare(kWireGetSessionNumber, 2);
  Exchange();
  return At(2);
}

uint32_t QCClientKorv::Request85(int32_t typeCode, uint32_t id, int32_t direction) {
  Prepare(kWireUpNeighbour, 5);
  Buffer()[2] = typeCode;
  Buffer()[3] = static_cast<int32_t>(id);
  Buffer()[4] = direction;
  Exchange();
  return static_cast<uint32_t>(At(3));
}

bool QCClientKorv::GetNameSlots(std::array<std::string, NameSlots>& names) {
  Prepare(kWireGetNameSlots, 3 + 2 * NameSlots);
  Buffer()[2] = NameSlots;
  std::fill_n(Buffer() + 3, 2 * NameSlots, kBlanks);
  Buffer()[kQCMessageLength] = 3;
  Exchange();
  if (At(MessageLength() - 1) != 0) return false;
  for (int i = 0; i < NameSlots; ++i) {
    const int32_t field[2] = {At(3 + 2 * i), At(4 + 2 * i)};
    UnpackString(names[static_cast<std::size_t>(i)], field, 2, 8);
  }
  return true;
}

int32_t QCClientKorv::SetNameSlots(const std::array<std::string, NameSlots>& names) {
  Prepare(kWireSetNameSlots, 3 + 2 * NameSlots);
  Buffer()[2] = NameSlots;
  std::fill_n(Buffer() + 3, 2 * NameSlots, kBlanks);
  for (int i = 0; i < NameSlots; ++i)
    PutText(3 + 2 * i, names[static_cast<std::size_t>(i)].substr(0, 8), 2);
  Exchange();
  return At(MessageLength() - 1);
}

std::vector<std::pair<int32_t, uint32_t>> QCClientKorv::Request100() {
  Prepare(kWireUpGetClassSlots, 2);
  Exchange();
  const int c = Held(4, std::max(0, At(3)) * 2) / 2;
  std::vector<std::pair<int32_t, uint32_t>> pairs;
  for (int i = 0; i < c; ++i)
    pairs.emplace_back(At(4 + 2 * i), static_cast<uint32_t>(At(5 + 2 * i)));
  return pairs;
}

int32_t QCClientKorv::Commit() {
  Prepare(kWireUpBeginCommit, 2);
  Exchange();
  return At(2);
}

void QCClientKorv::Rollback() {
  Prepare(kWireUpEndCommit, 2);
  Exchange();
}

void QCClientKorv::Request103() {
  Prepare(kWireUpEndRollback, 2);
  Exchange();
}

void QCClientKorv::MarkWritten(std::span<const std::pair<uint32_t, int32_t>> pairs) {
  while (!pairs.empty()) {
    const auto chunk = pairs.first(std::min<std::size_t>(pairs.size(), PairsPerMessage));
    Prepare(kWireMarkWritten, 2 + 2 * static_cast<int>(chunk.size()));
    int at = 2;
    for (const auto& [id, value] : chunk) {
      Buffer()[at++] = static_cast<int32_t>(id);
      Buffer()[at++] = value;
    }
    Exchange();
    pairs = pairs.subspan(chunk.size());
  }
}

int32_t QCClientKorv::GetChangedIds(int& cursor, std::vector<uint32_t>& ids) {
  Prepare(kWireUpGetChangedIds, 4);
  Buffer()[2] = cursor;
  Buffer()[3] = PairsPerMessage;
  Exchange();
  const int n = Held(4, MessageLength() - 4) / 2;
  for (int i = 0; i < n; ++i) ids.push_back(static_cast<uint32_t>(At(4 + 2 * i)));
  cursor = At(2);
  return At(3);
}

int32_t QCClientKorv::NameInUse(const std::string& name) {
  const int k = WordsOf(name);
  Prepare(kWireNameInUse, k + 4);
  Buffer()[2] = static_cast<int32_t>(name.size());
  PutText(3, name, k);
  Exchange();
  return At(MessageLength() - 1);
}
