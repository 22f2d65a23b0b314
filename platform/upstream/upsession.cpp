#include "platform/upstream/upsession.h"

#include "platform/upstream/upwire.h"
#include "platform/upstream/wirecodes.h"

#include <algorithm>
#include <cstring>

namespace {

// A request refused for its own words.
struct BadRequest {
  const char* why = "words that do not fit the request";
};

}  // namespace

// Words of a request, bounds-checked: a short request is refused, never read past.
class UpRequest {
 public:
  explicit UpRequest(UpWords& m) : m_(m) {}
  std::int32_t operator[](std::size_t i) const {
    if (i >= m_.size()) throw BadRequest{};
    return m_[i];
  }
  UpId Id(std::size_t i) const { return static_cast<UpId>((*this)[i]); }
  // Count of words starting at i, checked against what was sent.
  UpWords Slice(std::size_t i, std::int32_t n) const {
    if (n < 0 || i + static_cast<std::size_t>(n) > m_.size()) throw BadRequest{};
    return UpWords(m_.begin() + static_cast<std::ptrdiff_t>(i),
                   m_.begin() + static_cast<std::ptrdiff_t>(i) + n);
  }
  std::string Text(std::size_t i, std::int32_t chars) const {
    if (chars < 0) throw BadRequest{};
    const UpWords w = Slice(i, (chars + 3) / 4);
    return UpUnpack(w.data(), chars);
  }
  // Sizes the answer and sets its length word.
  void Answer(std::size_t n) {
    if (n > static_cast<std::size_t>(UpBufferWords)) throw BadRequest{};
    m_.resize(std::max<std::size_t>(n, 2), 0);
    m_[1] = static_cast<std::int32_t>(m_.size());
  }
  std::int32_t& W(std::size_t i) { return m_.at(i); }

 private:
  UpWords& m_;
};

namespace {

// The 8-character name under which the cache knows a class: the object's name less its first
// 17 characters.
std::string ClassShortName(const std::string& name) {
  std::string s = name.size() > 17 ? name.substr(17, 8) : std::string();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::int32_t ClassNumberOf(UpStore& store, const std::string& name8) {
  if (name8.empty()) return 0;
  for (const auto& [name, number] : store.ClassNames())
    if (ClassShortName(name) == name8) return number;
  return 0;
}

constexpr int ChunkIds = 2000;

// The error answer: the request code kept and -1 in a last word of its own, never on the length.
void MarkError(UpWords& msg, std::int32_t code) {
  if (msg.size() < 3) msg.resize(3, 0);
  msg.back() = -1;
  msg[0] = code;
}

}  // namespace

UpSession::UpSession(const std::string& basePath, Observer observer, Numbers numbers, int busyMs,
                     Logger log)
    : store_(basePath, UpOpen::kExisting, busyMs),
      observer_(std::move(observer)),
      log_(std::move(log)),
      numbers_(std::move(numbers)) {}

UpSession::~UpSession() {
  try {
    store_.Rollback();
    if (sid_) store_.ReleaseLocks(sid_);
  } catch (const UpStoreError& e) {
    // They go at the next start of the server.
    if (log_) log_("locks of session " + std::to_string(sid_) + " kept: " + e.what());
  }
}

bool UpSession::Login(UpWords& login) {
  bool ok = login.size() == UpLoginWords && login[1] == UpLoginWords;
  if (ok) {
    char account[65] = {};
    std::memcpy(account, login.data() + 44, 64);
    ok = account[0] != '\0' && store_.HasAccount(account);
  }
  login.resize(UpLoginWords, 0);
  login[4] = ok ? 1 : 0;
  return ok;
}

std::string UpSession::Serve(int fd) {
  UpWords msg;
  if (UpWireReadLogin(fd, msg)) return "no login received";
  const std::size_t sent = msg.size();
  std::string account;
  if (sent == static_cast<std::size_t>(UpLoginWords)) {
    char text[65] = {};
    std::memcpy(text, msg.data() + 44, 64);
    account = text;
  }
  bool accepted = false;
  std::string failure;
  try {
    accepted = Login(msg);
  } catch (const UpStoreError& e) {
    failure = std::string("login failed: ") + e.what();
    msg.assign(UpLoginWords, 0);
  }
  if (!accepted && failure.empty())
    failure = sent != static_cast<std::size_t>(UpLoginWords) || msg[1] != UpLoginWords
                  ? "login refused: " + std::to_string(sent) + " words"
                  : "login refused for account \"" + account + "\"";
  if (UpWireWriteLogin(fd, msg)) return "login answer could not be sent";
  if (!accepted) return failure;
  for (;;) {
    const int r = UpWireRecv(fd, msg);
    // The peer leaving between requests is the normal end of a session.
    if (r == 1) return "";
    if (r == 2) return "request too long for one message";
    if (observer_) observer_(msg[0]);
    Handle(msg);
    if (UpWireSend(fd, msg.data(), static_cast<int>(msg.size()))) return "answer could not be sent";
  }
}

void UpSession::Handle(UpWords& msg) {
  msg.resize(std::max<std::size_t>(msg.size(), 2), 0);
  const std::int32_t code = msg[0];
  try {
    Dispatch(msg);
    msg[0] = kWireReplyOk;
  } catch (const BadRequest& e) {
    if (log_) log_("request " + std::to_string(code) + " refused: " + e.why);
    MarkError(msg, code);
  } catch (const UpStoreError& e) {
    // The request may be sound: the caller must not take this for "no such object".
    if (log_) log_("request " + std::to_string(code) + " failed: " + e.what());
    try {
      store_.Rollback();
    } catch (const UpStoreError&) {
    }
    msg.assign(3, 0);
    msg[0] = kWireReplyFailed;
  }
  msg[1] = static_cast<std::int32_t>(msg.size());
}

// Every request the stand-in serves, beside its handler.
// clang-format off
const UpSession::Route UpSession::kRoutes[] = {
    {kWireSetValues, &UpSession::OnSetValues},
    {kWireAddSon, &UpSession::OnAddSon},
    {kWireSetName, &UpSession::OnSetName},
    {kWireNewId, &UpSession::OnNewId},
    {kWireAddRelation, &UpSession::OnAddRelation},
    {kWireCreateObject, &UpSession::OnCreateObject},
    {kWireSetData, &UpSession::OnSetData},
    {kWireUpGetSecondStartValue, &UpSession::OnGetSecondStartValue},
    {kWireGetDate, &UpSession::OnGetDate},
    {kWireCountOfType, &UpSession::OnCountOfType},
    {kWireFindByName, &UpSession::OnFindByName},
    {kWireGetFather, &UpSession::OnGetFather},
    {kWireGetData, &UpSession::OnGetData},
    {kWireGetValues, &UpSession::OnGetValues},
    {kWireGetName, &UpSession::OnGetName},
    {kWireGetTypeCode, &UpSession::OnGetTypeCode},
    {kWireUpNextId, &UpSession::OnNextId},
    {kWireGetSon, &UpSession::OnGetSon},
    {kWireGetRelation, &UpSession::OnGetRelation},
    {kWireGetTableComponent, &UpSession::OnGetTableComponent},
    {kWireDetachFromFather, &UpSession::OnDetachFromFather},
    {kWireClearName, &UpSession::OnClearName},
    {kWireDeleteObject, &UpSession::OnDeleteObject},
    {kWireRemoveRelation, &UpSession::OnRemoveRelation},
    {kWirePrepareNewObject, &UpSession::OnPrepareNewObject},
    {kWireListContents, &UpSession::OnListContents},
    {kWireGetBaseWindow, &UpSession::OnGetBaseWindow},
    {kWireGetClassList, &UpSession::OnGetClassList},
    {kWireGetClassIds, &UpSession::OnGetClassIds},
    {kWireGetBaseName, &UpSession::OnGetBaseName},
    {kWireGetFirstStartValue, &UpSession::OnGetFirstStartValue},
    {kWireGetNamedIds, &UpSession::OnGetNamedIds},
    {kWireDumpIndirection, &UpSession::OnDumpIndirection},
    {kWireGetClassSlot, &UpSession::OnGetClassSlot},
    {kWireTestWritable, &UpSession::OnTestWritable},
    {kWireCheckWritable, &UpSession::OnCheckWritable},
    {kWireReleaseLocks, &UpSession::OnReleaseLocks},
    {kWireGetSessionNumber, &UpSession::OnGetSessionNumber},
    {kWireUpNeighbour, &UpSession::OnNeighbour},
    {kWireGetNameSlots, &UpSession::OnGetNameSlots},
    {kWireSetNameSlots, &UpSession::OnSetNameSlots},
    {kWireUpGetClassSlots, &UpSession::OnGetClassSlots},
    {kWireUpBeginCommit, &UpSession::OnBeginCommit},
    {kWireUpEndCommit, &UpSession::OnEndCommit},
    {kWireUpEndRollback, &UpSession::OnEndRollback},
    {kWireMarkWritten, &UpSession::OnMarkWritten},
    {kWireUpGetChangedIds, &UpSession::OnGetChangedIds},
    {kWireNameInUse, &UpSession::OnNameInUse},
};
// clang-format on

UpId UpSession::Known(UpId id) {
  if (!store_.Exists(id)) throw BadRequest{"no such object"};
  return id;
}

void UpSession::Dispatch(UpWords& msg) {
  UpRequest r(msg);
  const std::int32_t code = r[0];
  for (const Route& route : kRoutes) {
    if (route.code == code) {
      (this->*route.handler)(r, msg);
      return;
    }
  }
  throw BadRequest{"unknown request code"};
}

void UpSession::OnSetValues(UpRequest& r, UpWords&) {
  const UpId id = Known(r.Id(2));
  store_.SetValues(id, r.Slice(4, r[3]));
}

void UpSession::OnAddSon(UpRequest& r, UpWords&) { store_.AddSon(Known(r.Id(2)), Known(r.Id(3))); }

void UpSession::OnSetName(UpRequest& r, UpWords&) {
  store_.SetName(Known(r.Id(2)), r.Text(4, r[3]));
}

void UpSession::OnNewId(UpRequest& r, UpWords&) {
  r.Answer(3);
  r.W(2) = static_cast<std::int32_t>(store_.NewId());
}

void UpSession::OnAddRelation(UpRequest& r, UpWords&) {
  store_.AddRelation(Known(r.Id(2)), r[3], Known(r.Id(4)));
}

void UpSession::OnCreateObject(UpRequest& r, UpWords&) { store_.CreateObject(r.Id(2), r[3]); }

void UpSession::OnSetData(UpRequest& r, UpWords&) {
  const UpId id = Known(r.Id(2));
  store_.SetData(id, r.Slice(4, r[3]));
}

void UpSession::OnGetSecondStartValue(UpRequest& r, UpWords&) {
  r.Answer(3);
  r.W(2) = static_cast<std::int32_t>(store_.Setting("value15"));
}

void UpSession::OnGetDate(UpRequest& r, UpWords& msg) {
  const UpWords d = store_.DateOf(Known(r.Id(2)), r[3]);
  r.Answer(9);
  std::copy(d.begin(), d.end(), msg.begin() + 5);
}

void UpSession::OnCountOfType(UpRequest& r, UpWords&) {
  const std::int32_t type = r[2];
  r.Answer(4);
  r.W(3) = static_cast<std::int32_t>(store_.CountOfType(type));
}

void UpSession::OnFindByName(UpRequest& r, UpWords& msg) {
  const std::string name = r.Text(3, r[2]);
  const std::optional<UpId> id = store_.IdByName(name);
  r.Answer(std::max<std::size_t>(msg.size(), 5));
  r.W(msg.size() - 2) = static_cast<std::int32_t>(id.value_or(0));
  r.W(msg.size() - 1) = id ? 0 : 1;
}

void UpSession::OnGetFather(UpRequest& r, UpWords&) {
  const UpId father = store_.FatherOf(Known(r.Id(2)));
  r.Answer(4);
  r.W(3) = static_cast<std::int32_t>(father);
}

void UpSession::OnGetData(UpRequest& r, UpWords& msg) {
  const UpWords d = store_.DataOf(Known(r.Id(2)));
  r.Answer(4 + d.size());
  r.W(3) = static_cast<std::int32_t>(d.size());
  std::copy(d.begin(), d.end(), msg.begin() + 4);
}

void UpSession::OnGetValues(UpRequest& r, UpWords& msg) {
  const UpWords v = store_.ValuesOf(Known(r.Id(2)));
  const std::int32_t first = r[3], maximum = r[4];
  if (first < 1 || maximum < 0) throw BadRequest{};
  const std::size_t from = std::min(v.size(), static_cast<std::size_t>(first - 1));
  const std::size_t n = std::min({v.size() - from, static_cast<std::size_t>(maximum),
                                  static_cast<std::size_t>(UpBufferWords - 6)});
  r.Answer(6 + n);
  r.W(5) = static_cast<std::int32_t>(n);
  std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(from), n, msg.begin() + 6);
}

void UpSession::OnGetName(UpRequest& r, UpWords& msg) {
  const std::string name = store_.NameOf(Known(r.Id(2)));
  const UpWords packed = UpPack(name);
  r.Answer(4 + packed.size());
  r.W(3) = static_cast<std::int32_t>(name.size());
  std::copy(packed.begin(), packed.end(), msg.begin() + 4);
}

void UpSession::OnGetTypeCode(UpRequest& r, UpWords&) {
  const std::int32_t type = store_.TypeOf(r.Id(2));
  r.Answer(4);
  r.W(3) = type;
}

void UpSession::OnNextId(UpRequest& r, UpWords&) {
  const UpId next = store_.NextId(r.Id(3), r[2] == 0);
  r.Answer(4);
  r.W(3) = static_cast<std::int32_t>(next);
}

void UpSession::OnGetSon(UpRequest& r, UpWords&) {
  const UpId son = store_.NthSon(Known(r.Id(2)), r[3]);
  r.Answer(5);
  r.W(4) = static_cast<std::int32_t>(son);
}

void UpSession::OnGetRelation(UpRequest& r, UpWords&) {
  const auto rel = store_.NthRelation(Known(r.Id(2)), r[3]);
  r.Answer(6);
  r.W(4) = rel ? rel->kind : 0;
  r.W(5) = rel ? static_cast<std::int32_t>(rel->other) : 0;
}

void UpSession::OnGetTableComponent(UpRequest& r, UpWords&) {
  const UpId id = store_.NthOfType(r[2], r[3]);
  r.Answer(5);
  r.W(4) = static_cast<std::int32_t>(id);
}

void UpSession::OnDetachFromFather(UpRequest& r, UpWords&) { store_.Detach(Known(r.Id(2))); }

void UpSession::OnClearName(UpRequest& r, UpWords&) { store_.SetName(Known(r.Id(2)), ""); }

void UpSession::OnDeleteObject(UpRequest& r, UpWords&) { store_.DeleteObject(Known(r.Id(2))); }

void UpSession::OnRemoveRelation(UpRequest& r, UpWords&) {
  store_.RemoveRelation(Known(r.Id(2)), r[3], r.Id(4));
}

void UpSession::OnPrepareNewObject(UpRequest& r, UpWords&) { Known(r.Id(2)); }

void UpSession::OnListContents(UpRequest& r, UpWords&) {
  const UpId id = Known(r.Id(2));
  const std::int32_t maximum = std::min(r[4], (UpBufferWords - 6) / 2);
  const std::vector<UpRelation> pairs = store_.Relations(id, r[3], maximum);
  const std::size_t n = pairs.size();
  r.Answer(6 + 2 * n);
  r.W(5) = static_cast<std::int32_t>(n);
  for (std::size_t i = 0; i < n; ++i) {
    r.W(6 + i) = static_cast<std::int32_t>(pairs[i].other);
    r.W(6 + n + i) = pairs[i].kind;
  }
}

void UpSession::OnGetBaseWindow(UpRequest& r, UpWords&) {
  r.Answer(7);
  r.W(2) = static_cast<std::int32_t>(store_.Setting("scale100", 100));
  const char* keys[] = {"window_x0", "window_y0", "window_x1", "window_y1"};
  for (std::size_t i = 0; i < 4; ++i)
    r.W(3 + i) = static_cast<std::int32_t>(store_.Setting(keys[i]));
}

void UpSession::OnGetClassList(UpRequest& r, UpWords&) {
  const auto ranges = store_.ClassRanges();
  const std::size_t c = ranges.size();
  r.Answer(4 + 2 * c);
  r.W(2) = static_cast<std::int32_t>(c);
  r.W(3) = 0;
  for (std::size_t i = 0; i < c; ++i) {
    r.W(4 + i) = ranges[i].first;
    r.W(4 + c + i) = ranges[i].second;
  }
}

void UpSession::OnGetClassIds(UpRequest& r, UpWords&) {
  const std::int32_t cursor = std::max(r[3], 0);
  const auto slots = store_.ClassSlots(cursor, ChunkIds);
  const std::int32_t next = slots.empty() ? cursor : slots.back().first + 1;
  const auto left = static_cast<std::int32_t>(store_.ClassSlotCount(next));
  r.Answer(4 + slots.size());
  r.W(2) = left;
  r.W(3) = next;
  for (std::size_t i = 0; i < slots.size(); ++i)
    r.W(4 + i) = static_cast<std::int32_t>(slots[i].second);
}

void UpSession::OnGetBaseName(UpRequest& r, UpWords& msg) {
  const std::string name = store_.SettingText("base_name");
  const UpWords packed = UpPack(name);
  r.Answer(4 + packed.size());
  r.W(2) = static_cast<std::int32_t>(packed.size());
  std::copy(packed.begin(), packed.end(), msg.begin() + 3);
  r.W(msg.size() - 1) = static_cast<std::int32_t>(name.size());
}

void UpSession::OnGetFirstStartValue(UpRequest& r, UpWords&) {
  r.Answer(3);
  r.W(2) = static_cast<std::int32_t>(store_.Setting("value70"));
}

void UpSession::OnGetNamedIds(UpRequest& r, UpWords&) {
  const std::int32_t n = std::max((r[1] - 5) / 2, 0);
  const UpWords names = r.Slice(5, 2 * n);
  r.Answer(static_cast<std::size_t>(5 + 2 * n + (n + 1) / 2));
  for (std::int32_t i = 0; i < n; ++i) {
    const auto number = static_cast<std::uint32_t>(
        ClassNumberOf(store_, UpUnpackName8(&names[static_cast<std::size_t>(2 * i)])) & 0xFFFF);
    // Memory order: the first number of a word in its lower half.
    auto& w = reinterpret_cast<std::uint32_t&>(r.W(static_cast<std::size_t>(5 + 2 * n + i / 2)));
    w |= i % 2 == 0 ? number : number << 16;
  }
}

void UpSession::OnDumpIndirection(UpRequest& r, UpWords& msg) {
  const std::int32_t count = std::clamp(r[4], 0, 512);
  const UpWords names = r.Slice(5, 2 * count);
  r.Answer(1029 + 512);
  std::fill(msg.begin() + 5, msg.begin() + 1029, 0x20202020);
  std::fill(msg.begin() + 1029, msg.end(), 0);
  std::uint16_t table[1024] = {};
  for (std::int32_t i = 0; i < count; ++i) {
    r.W(static_cast<std::size_t>(5 + 2 * i)) = names[static_cast<std::size_t>(2 * i)];
    r.W(static_cast<std::size_t>(6 + 2 * i)) = names[static_cast<std::size_t>(2 * i + 1)];
    const std::int32_t number =
        ClassNumberOf(store_, UpUnpackName8(&names[static_cast<std::size_t>(2 * i)]));
    if (number >= 1 && number <= 1024) table[number - 1] = static_cast<std::uint16_t>(i + 1);
  }
  // Halves the other way round: the cache exchanges them before it reads the table.
  for (std::size_t k = 0; k < 512; ++k)
    r.W(1029 + k) = static_cast<std::int32_t>(std::uint32_t(table[2 * k]) << 16 | table[2 * k + 1]);
}

void UpSession::OnGetClassSlot(UpRequest& r, UpWords&) {
  const auto ranges = store_.ClassRanges();
  const std::int32_t range = r[2], n = r[3];
  UpId id = 0;
  if (range >= 1 && static_cast<std::size_t>(range) <= ranges.size() && n >= 1)
    id = store_.ClassSlotAt(ranges[static_cast<std::size_t>(range - 1)].first - 1 + n - 1);
  r.Answer(6);
  r.W(4) = static_cast<std::int32_t>(id);
}

void UpSession::OnTestWritable(UpRequest& r, UpWords&) {
  const bool taken = store_.LockedByOther(r.Id(2), r[3]);
  r.Answer(5);
  r.W(4) = taken ? 1 : 0;
}

void UpSession::OnCheckWritable(UpRequest& r, UpWords&) {
  const bool allowed = store_.TakeLock(r.Id(3), r[2]);
  r.Answer(5);
  r.W(4) = allowed ? 0 : 1;
}

void UpSession::OnReleaseLocks(UpRequest& r, UpWords&) { store_.ReleaseLocks(r[2]); }

void UpSession::OnGetSessionNumber(UpRequest& r, UpWords&) {
  // Read, never written: a login costs the base no write and no wait for a writer.
  sid_ = numbers_();
  seen_ = store_.LastChange();
  r.Answer(3);
  r.W(2) = sid_;
}

void UpSession::OnNeighbour(UpRequest& r, UpWords&) {
  const UpId id = store_.Neighbour(r[2], r.Id(3), r[4]);
  r.Answer(5);
  r.W(3) = static_cast<std::int32_t>(id);
}

void UpSession::OnGetNameSlots(UpRequest& r, UpWords&) {
  const std::vector<std::string> names = store_.NameSlots();
  r.Answer(68);
  r.W(2) = 32;
  for (std::size_t i = 0; i < 32; ++i)
    UpPackName8(names.empty() ? std::string() : names[i], &r.W(3 + 2 * i));
  r.W(67) = names.empty() ? 1 : 0;
}

void UpSession::OnSetNameSlots(UpRequest& r, UpWords&) {
  const UpWords words = r.Slice(3, 64);
  std::vector<std::string> names(32);
  for (std::size_t i = 0; i < 32; ++i) names[i] = UpUnpackName8(&words[2 * i]);
  store_.SetNameSlots(names);
  r.Answer(68);
  r.W(67) = 0;
}

void UpSession::OnGetClassSlots(UpRequest& r, UpWords&) {
  // Every slot or none: an answer cut to one message would pass as the whole directory.
  constexpr int most = (UpBufferWords - 4) / 2;
  if (store_.ClassSlotCount() > most) throw BadRequest{};
  const auto slots = store_.ClassSlots(0, most);
  r.Answer(4 + 2 * slots.size());
  r.W(2) = 0;
  r.W(3) = static_cast<std::int32_t>(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    r.W(4 + 2 * i) = slots[i].first;
    r.W(5 + 2 * i) = static_cast<std::int32_t>(slots[i].second);
  }
}

void UpSession::OnBeginCommit(UpRequest& r, UpWords&) {
  store_.Rollback();
  store_.Begin();
  r.Answer(3);
  r.W(2) = sid_;
}

void UpSession::OnEndCommit(UpRequest&, UpWords&) {
  if (store_.InTransaction()) store_.Commit();
}

void UpSession::OnEndRollback(UpRequest&, UpWords&) { store_.Rollback(); }

void UpSession::OnMarkWritten(UpRequest& r, UpWords&) {
  const std::int32_t n = (r[1] - 2) / 2;
  const UpWords pairs = r.Slice(2, 2 * std::max(n, 0));
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    store_.LogChange(static_cast<UpId>(pairs[i]), sid_, pairs[i + 1]);
}

void UpSession::OnGetChangedIds(UpRequest& r, UpWords&) {
  const std::int32_t cursor = std::max(r[2], 0);
  const std::int32_t maximum = std::clamp(r[3], 0, (UpBufferWords - 4) / 2);
  // A connection that never asked for its session number has seen nothing to be told of.
  const std::vector<UpChange> changes =
      sid_ != 0 ? store_.PendingChanges(sid_, seen_, cursor, maximum + 1) : std::vector<UpChange>{};
  const std::size_t n = std::min(changes.size(), static_cast<std::size_t>(maximum));
  const bool more = changes.size() > n;
  r.Answer(4 + 2 * n);
  r.W(2) = cursor + static_cast<std::int32_t>(n);
  r.W(3) = more ? 1 : 0;
  for (std::size_t i = 0; i < n; ++i) {
    r.W(4 + 2 * i) = static_cast<std::int32_t>(changes[i].id);
    r.W(5 + 2 * i) = changes[i].sid;
  }
  if (!more && n > 0) seen_ = changes[n - 1].seq;
}

void UpSession::OnNameInUse(UpRequest& r, UpWords& msg) {
  const std::string name = r.Text(3, r[2]);
  const std::optional<UpId> id = store_.IdByName(name);
  r.Answer(std::max<std::size_t>(msg.size(), 4));
  r.W(msg.size() - 1) = id ? 1 : 0;
}
