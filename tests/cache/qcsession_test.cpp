// The cache server end to end: a test client logs in through the cache server to the stand-in
// upstream and runs request sequences; the stand-in records what reached it.
#include <algorithm>

#include "session_fixture.h"

namespace {
namespace qcsession_test {

using namespace cachetest;

namespace {

Words Req(std::initializer_list<int32_t> words) { return Words(words); }

std::string TextOf(const Words& w, std::size_t at, int32_t length) {
  std::string s;
  for (int32_t i = 0; i < length; ++i) {
    const auto word = static_cast<uint32_t>(w.at(at + static_cast<std::size_t>(i / 4)));
    s += static_cast<char>((word >> (24 - 8 * (i % 4))) & 0xFF);
  }
  return s;
}

// A text packed four characters to a word, blank-padded.
Words Packed(const std::string& text) {
  Words out((text.size() + 3) / 4, 0x20202020);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto& w = reinterpret_cast<uint32_t&>(out[i / 4]);
    w = (w & ~(0xFFu << (24 - 8 * (i % 4)))) |
        (static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (24 - 8 * (i % 4)));
  }
  return out;
}

Words NameRequest(int32_t code, uint32_t id, const std::string& name) {
  Words w{code, 0, static_cast<int32_t>(id), static_cast<int32_t>(name.size())};
  for (int32_t p : Packed(name)) w.push_back(p);
  w.push_back(0);
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

}  // namespace

TEST_F(CacheSession, LoginReplyCarriesTheUpstreamSessionAndTheFixedWords) {
  TestClient c(cachePort_);
  ASSERT_TRUE(c.Connected());
  const Words reply = c.Login(LoginFor(kUpService, "alice"));
  ASSERT_EQ(reply.size(), 60u);
  EXPECT_GT(reply[0], 0);
  EXPECT_EQ((Words{reply[3], reply[4], reply[5], reply[6], reply[10], reply[11]}),
            (Words{1, 4, 1, 32, 1, 0}));
  EXPECT_TRUE(Logged("alice, serveur korvtest, poste-12"));
  // The start-up, in the order the session needs it.
  const std::vector<int> startUp = UpstreamRequests();
  ASSERT_GE(startUp.size(), 5u);
  EXPECT_EQ((std::vector<int>(startUp.begin(), startUp.begin() + 5)),
            (std::vector<int>{69, 70, 82, 15, 63}));
  EXPECT_EQ(startUp.back(), 94);

  // Session values come from the cache, not from the upstream.
  EXPECT_EQ(c.Request(Req({82, 3, 0})), (Words{4, 3, reply[0]}));
  EXPECT_EQ(c.Request(Req({70, 3, 0})), (Words{4, 3, 70}));
  EXPECT_EQ(c.Request(Req({15, 4, 0, 0})), (Words{4, 4, 15, 70}));  // the upstream's 0 becomes 15
  const Words name = c.Request(Req({69, 2}));
  ASSERT_GE(name.size(), 4u);
  EXPECT_EQ(name[2], 5);
  EXPECT_EQ(name[name.size() - 1], 17);
  EXPECT_EQ(TextOf(name, 3, 17), "CADASTRE COMMUNAL");
  EXPECT_EQ(c.Request(Req({63, 2})), (Words{4, 8, 2500, 100, 200, 999, 1999, 0}));
  EXPECT_TRUE(UpstreamRequests().empty());
}

TEST_F(CacheSession, RepliesFollowTheDispatcherRules) {
  auto c = LoggedIn();
  UpstreamRequests();
  // Codes without a handler come back unchanged with word 0 = 4.
  EXPECT_EQ(c->Request(Req({34, 5, 7, 8, 9})), (Words{4, 5, 7, 8, 9}));
  EXPECT_EQ(c->Request(Req({106, 4, 7, 8})), (Words{4, 4, 7, 8}));
  EXPECT_EQ(c->Request(Req({3, 4, 1, 2})), (Words{4, 4, 1, 2}));
  EXPECT_EQ(c->Request(Req({5, 3, 0})), (Words{4, 3, 0x3ffffff}));
  // A request whose length word is 0 is answered with its header only, word 1 left as it was.
  EXPECT_EQ(c->Request(Req({3, 0})), (Words{4, 0}));
  // An unknown id: the request code stays, the last word is -1, and the log says why.
  EXPECT_EQ(c->Request(Req({35, 5, static_cast<int32_t>(kUnknown), 0, 0})),
            (Words{35, 5, static_cast<int32_t>(kUnknown), 0, -1}));
  EXPECT_TRUE(Logged("Objet " + std::to_string(kUnknown) + " inconnu"));
  // A request of its header alone gets its error mark after the header.
  EXPECT_EQ(c->Request(Req({35, 2})), (Words{35, 3, -1}));
  // The session goes on after an error.
  EXPECT_EQ(c->Request(Req({82, 3, 0}))[0], 4);
}

TEST_F(CacheSession, ReadsAreAnsweredFromTheCacheOnceLoaded) {
  auto c = LoggedIn();
  UpstreamRequests();
  const Words name = c->Request(Req({35, 4, static_cast<int32_t>(kRoad), 0}));
  ASSERT_EQ(name.size(), 6u);
  EXPECT_EQ(name[3], 2);
  EXPECT_EQ(TextOf(name, 4, 2), "R1");
  EXPECT_EQ(name[5], 0);
  EXPECT_EQ(UpstreamRequests(), (std::vector<int>{38, 35}));
  EXPECT_EQ(c->Request(Req({35, 4, static_cast<int32_t>(kRoad), 0})), name);
  EXPECT_TRUE(UpstreamRequests().empty());

  EXPECT_EQ(c->Request(Req({30, 3, static_cast<int32_t>(kRoad)})),
            (Words{4, 8, static_cast<int32_t>(kRoad), 3, 11, 12, 13, 0}));
  EXPECT_EQ(c->Request(Req({32, 7, static_cast<int32_t>(kRoad), 5, 100, 0, 0})),
            (Words{4, 10, static_cast<int32_t>(kRoad), 5, 100, 3, 7, 8, -1, 0}));
  EXPECT_EQ(c->Request(Req({42, 5, static_cast<int32_t>(kRoad), 1, 0})),
            (Words{4, 5, static_cast<int32_t>(kRoad), 1, static_cast<int32_t>(kLane)}));
  EXPECT_EQ(c->Request(Req({28, 4, static_cast<int32_t>(kLane), 0})),
            (Words{4, 4, static_cast<int32_t>(kLane), static_cast<int32_t>(kRoad)}));
  EXPECT_EQ(
      c->Request(Req({44, 6, static_cast<int32_t>(kRoad), 1, 0, 0})),
      (Words{4, 6, static_cast<int32_t>(kRoad), 1, 0x40000005, static_cast<int32_t>(kHouse)}));
  UpstreamRequests();
  // Everything read once is answered again without the upstream.
  c->Request(Req({30, 3, static_cast<int32_t>(kRoad)}));
  c->Request(Req({32, 7, static_cast<int32_t>(kRoad), 1, 100, 0, 0}));
  c->Request(Req({42, 5, static_cast<int32_t>(kRoad), 1, 0}));
  c->Request(Req({44, 6, static_cast<int32_t>(kRoad), 1, 0, 0}));
  EXPECT_TRUE(UpstreamRequests().empty());
}

TEST_F(CacheSession, ChangesReachTheUpstreamOnlyAtCommitInOrder) {
  auto c = LoggedIn();
  Words values{1, 0, static_cast<int32_t>(kRoad), 3, 2, 4, -1, 0};
  values[1] = static_cast<int32_t>(values.size());
  ASSERT_EQ(c->Request(values)[0], 4);
  ASSERT_EQ(c->Request(NameRequest(4, kRoad, "R9")).back(), 0);
  UpstreamRequests();
  // Read back from the cache before the commit.
  const Words name = c->Request(Req({35, 4, static_cast<int32_t>(kRoad), 0}));
  EXPECT_EQ(TextOf(name, 4, name[3]), "R9");
  EXPECT_TRUE(UpstreamRequests().empty());
  {
    UpStore s(base_, UpOpen::kExisting);
    EXPECT_EQ(s.NameOf(kRoad), "R1");
  }
  ASSERT_EQ(c->Request(Req({101, 2}))[0], 4);
  EXPECT_EQ(UpstreamRequests(), (std::vector<int>{101, 1, 52, 4, 104, 81, 102, 105}));
  EXPECT_TRUE(Logged("Base CADASTRE COMMUNAL, session"));
  UpStore s(base_, UpOpen::kExisting);
  EXPECT_EQ(s.NameOf(kRoad), "R9");
  EXPECT_EQ(s.ValuesOf(kRoad), (UpWords{2, 4, -1}));
}

TEST_F(CacheSession, CommitWithoutChangesOnlyEndsTheUpstreamTransaction) {
  auto c = LoggedIn();
  UpstreamRequests();
  EXPECT_EQ(c->Request(Req({101, 3, 9})), (Words{4, 3, 9}));
  EXPECT_EQ(UpstreamRequests(), (std::vector<int>{81, 102, 105}));
  EXPECT_TRUE(Logged("validation termin"));
}

TEST_F(CacheSession, RollbackRestoresTheCachedValues) {
  auto c = LoggedIn();
  Words data{10, 6, static_cast<int32_t>(kRoad), 2, 77, 78};
  ASSERT_EQ(c->Request(data)[0], 4);
  EXPECT_EQ(c->Request(Req({30, 3, static_cast<int32_t>(kRoad)})),
            (Words{4, 7, static_cast<int32_t>(kRoad), 2, 77, 78, 0}));
  UpstreamRequests();
  ASSERT_EQ(c->Request(Req({102, 2}))[0], 4);
  EXPECT_EQ(UpstreamRequests(), (std::vector<int>{81, 103, 105}));
  EXPECT_TRUE(Logged("annulation termin"));
  EXPECT_EQ(c->Request(Req({30, 3, static_cast<int32_t>(kRoad)})),
            (Words{4, 8, static_cast<int32_t>(kRoad), 3, 11, 12, 13, 0}));
  UpStore s(base_, UpOpen::kExisting);
  EXPECT_EQ(s.DataOf(kRoad), (UpWords{11, 12, 13}));
}

TEST_F(CacheSession, NameSlotsAnswerFromTheSession) {
  auto c = LoggedIn();
  // Slot 33 does not exist.
  Words set{97, 5, 0, 0, 33};
  const Words packed = Packed("ALPHA   ");
  set[2] = packed[0];
  set[3] = packed[1];
  EXPECT_EQ(c->Request(set), (Words{4, 3, 1}));
  set[4] = 3;
  EXPECT_EQ(c->Request(set)[2], 0);
  const Words slots = c->Request(Req({94, 2}));
  ASSERT_EQ(slots.size(), 68u);
  EXPECT_EQ(slots[2], 32);
  EXPECT_EQ(slots[7], packed[0]);
  EXPECT_EQ(slots[8], packed[1]);
  EXPECT_EQ(slots[3], 0x20202020);
  EXPECT_EQ(slots[67], 0);
  Words remove{96, 4, packed[0], packed[1]};
  EXPECT_EQ(c->Request(remove)[2], 0);
  EXPECT_EQ(c->Request(remove)[2], 1);  // no slot holds it any more
}

TEST_F(CacheSession, RefusedLoginsCloseWithoutReply) {
  struct Case {
    const char* what;
    Words login;
  };
  Words badLength = LoginFor(kUpService, "alice");
  badLength[1] = 59;
  const std::vector<Case> cases = {
      {"unknown account", LoginFor(kUpService, "mallory")},
      {"length word 59", badLength},
      {"the cache's own service", LoginFor(kCacheService, "alice")},
      {"unknown upstream service", LoginFor("nosuchservice", "alice")},
  };
  for (const Case& k : cases) {
    TestClient c(cachePort_);
    ASSERT_TRUE(c.Connected()) << k.what;
    EXPECT_TRUE(c.Login(k.login).empty()) << k.what;
  }
  // One line each, saying its own cause.
  EXPECT_TRUE(Logged("Serveur amont <korvtest> : compte <mallory> refus"));
  EXPECT_TRUE(
      Logged("identification coup\xE9"
             "e ou mal form\xE9"
             "e (60 mots lus)"));
  EXPECT_TRUE(Logged("Serveur amont <cachetest> : l'identification revient au serveur cache"));
  EXPECT_TRUE(Logged("Serveur amont <nosuchservice> injoignable : service ou h\xF4te inconnu."));
  EXPECT_FALSE(Logged("Fin de session"));
}

TEST_F(CacheSession, TwoLoginsInARowAreBothAnswered) {
  TestClient c(cachePort_);
  const Words first = c.Login(LoginFor(kUpService, "alice", 1));
  ASSERT_EQ(first.size(), 60u);
  const Words second = c.Login(LoginFor(kUpService, "alice", 0));
  ASSERT_EQ(second.size(), 60u);
  EXPECT_NE(first[0], second[0]);  // a new upstream session
  EXPECT_EQ(c.Request(Req({82, 3, 0})), (Words{4, 3, second[0]}));
}

TEST_F(CacheSession, UpstreamClosingMidRequestEndsTheSessionAfterAnErrorReply) {
  auto c = LoggedIn();
  upstream_->Stop();
  const Words reply = c->Request(Req({35, 4, static_cast<int32_t>(kRoad), 0}));
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(reply.back(), -1);
  EXPECT_TRUE(c->Closed());
  EXPECT_TRUE(
      Logged("Serveur amont <korvtest> : \xE9"
             "chec de la r\xE9"
             "ception"));
  EXPECT_TRUE(Logged("Fin de session : alice, serveur korvtest, poste-12"));
}

TEST_F(CacheSession, TwoClientsHaveTheirOwnCacheAndUpstream) {
  auto a = LoggedIn("alice");
  auto b = LoggedIn("bob");
  const int32_t sa = a->Request(Req({82, 3, 0}))[2];
  const int32_t sb = b->Request(Req({82, 3, 0}))[2];
  EXPECT_NE(sa, sb);
  ASSERT_EQ(a->Request(NameRequest(4, kLane, "A2")).back(), 0);
  // Bob's cache still holds the upstream's name.
  Words bn = b->Request(Req({35, 4, static_cast<int32_t>(kLane), 0}));
  EXPECT_EQ(TextOf(bn, 4, bn[3]), "R2");
  // Alice holds the object: Bob may not change it.
  const Words refused = b->Request(NameRequest(4, kLane, "B2"));
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back(), -1);
  EXPECT_TRUE(Logged("n'est pas modifiable"));
  EXPECT_EQ(b->Request(Req({78, 3, static_cast<int32_t>(kLane)})),
            (Words{4, 5, static_cast<int32_t>(kLane), 0, 1}));
  ASSERT_EQ(a->Request(Req({101, 2}))[0], 4);
  Words an = a->Request(Req({35, 4, static_cast<int32_t>(kLane), 0}));
  EXPECT_EQ(TextOf(an, 4, an[3]), "A2");
}

TEST_F(CacheSession, OnlyASessionsFirstMissIsWrittenAndItsEndCountsTheOthers) {
  const auto misses = [](const std::vector<std::string>& lines) {
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("inconnu du cache et du serveur amont") != std::string::npos;
    });
  };
  int32_t probe = static_cast<int32_t>(kUnknown);
  for (const char* account : {"alice", "bob"}) {
    auto c = LoggedIn(account);
    // Numbers a client probes: each one a line of its own before.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c->Request(Req({35, 4, probe++, 0})).back(), -1);
    EXPECT_EQ(c->Request(Req({82, 3, 0}))[0], 4);
    c.reset();
    EXPECT_TRUE(Logged(std::string("Fin de session : ") + account +
                       ", serveur korvtest, poste-12 ; 4 autre(s) demande(s) d'objet inconnu"));
  }
  // A first miss of each session, and each session's closing line.
  EXPECT_EQ(misses(windowLines_.Lines()), 2 + 2);
}

TEST_F(CacheSession, LoginSplitOverTwoReadsIsRefused) {
  TestClient c(cachePort_);
  ASSERT_TRUE(c.Connected());
  Words login = LoginFor(kUpService, "alice");
  for (int32_t& w : login) w = static_cast<int32_t>(htonl(static_cast<uint32_t>(w)));
  // The first 30 words alone make the one read of the login: it is not reassembled.
  ASSERT_TRUE(c.SendRaw(login.data(), 30 * 4));
  EXPECT_TRUE(c.Closed());
  EXPECT_TRUE(
      Logged("identification coup\xE9"
             "e ou mal form\xE9"
             "e (30 mots lus)"));
}

TEST_F(CacheSession, StoppingTheServerEndsEverySession) {
  auto a = LoggedIn("alice");
  auto b = LoggedIn("bob");
  ASSERT_EQ(a->Request(Req({82, 3, 0}))[0], 4);
  server_.reset();
  EXPECT_TRUE(a->Closed());
  EXPECT_TRUE(b->Closed());
  EXPECT_TRUE(Logged("Fin de session : alice, serveur korvtest, poste-12"));
  EXPECT_TRUE(Logged("Fin de session : bob, serveur korvtest, poste-12"));
}

TEST_F(CacheSession, EveryCodeWithExtremeWordsIsAnsweredAndTheSessionGoesOn) {
  auto c = LoggedIn();
  for (const int32_t fill : {INT32_MIN, INT32_MAX, -1}) {
    for (int32_t code = 0; code <= 110; ++code) {
      const Words reply = c->Request(Words{code, 8, fill, fill, fill, fill, fill, fill});
      ASSERT_GE(reply.size(), 2u) << "code " << code << " fill " << fill;
      EXPECT_TRUE(reply[0] == 4 || (reply[0] == code && reply.back() == -1))
          << "code " << code << " fill " << fill;
    }
  }
  EXPECT_EQ(c->Request(Req({82, 3, 0}))[0], 4);
}

}  // namespace qcsession_test
}  // namespace
