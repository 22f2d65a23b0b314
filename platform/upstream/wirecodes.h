// The request codes of the word protocol that the cache server speaks with its clients and with
// its upstream object server, and the status words of an answer: named here once, for both ends
// (the cache server and the upstream stand-in). A header of constants only: it depends on
// nothing, links nothing and may be included by any program or library.
#pragma once

#include <cstdint>

enum WireCode : std::int32_t {
  kWireSetValues = 1,
  kWireAddSon = 2,
  kWireSetName = 4,
  kWireNewId = 5,
  kWireAddRelation = 7,
  kWireCreateObject = 8,
  kWireSetData = 10,
  kWireGetStartValues = 15,  // the two values the upstream gave at the start of the session
  kWireFormatDate = 18,
  kWireGetDate = 19,
  kWireCountOfType = 24,
  kWireFindByName = 27,
  kWireGetFather = 28,
  kWireGetData = 30,
  kWireGetValues = 32,
  kWireGetName = 35,
  kWireGetTypeCode = 38,
  kWireNextObject = 41,
  kWireGetSon = 42,
  kWireGetRelation = 44,
  kWireGetTableComponent = 45,
  kWireDropObject = 50,  // deletes as kWireDeleteObject does
  kWireDetachFromFather = 51,
  kWireClearName = 52,
  kWireDeleteObject = 53,
  kWireRemoveRelation = 55,
  kWirePrepareNewObject = 57,  // before a new object's values are first written
  kWireListContents = 62,
  kWireGetBaseWindow = 63,
  kWireGetClassList = 64,
  kWireGetClassIds = 65,
  kWireSetCreationDate = 66,
  kWireSetChangeDate = 67,
  kWireGetBaseName = 69,
  kWireGetFirstStartValue = 70,
  kWireGetNamedIds = 72,
  kWireDumpIndirection = 73,
  kWireGetClassSlot = 76,
  kWireTestWritable = 78,
  kWireCheckWritable = 79,
  kWireReleaseLocks = 81,
  kWireGetSessionNumber = 82,
  kWireGetBaseSummary = 84,
  kWireNextTableComponent = 85,
  kWireGetClassIdAt = 88,
  kWireGetNameSlots = 94,
  kWireSetNameSlots = 95,
  kWireRemoveNameSlot = 96,
  kWireSetNameSlot = 97,
  kWireDropNameSlot = 98,  // empties a slot as kWireRemoveNameSlot does
  kWireGetRecord = 99,
  kWireUpdateClassSlots = 100,
  kWireCommit = 101,
  kWireRollback = 102,
  kWireMarkWritten = 104,
  kWireResetClasses = 105,
  kWireNameInUse = 106,
};

// Where the cache server's requests to its upstream use a code for something else than a client
// does with it.
enum WireUpstreamCode : std::int32_t {
  kWireUpNextId = 41,          // the next object id after an id (clients: kWireNextObject)
  kWireUpNeighbour = 85,       // the next object of a type after an id
  kWireUpGetClassSlots = 100,  // every (class slot, id) pair
  kWireUpGetChangedIds = 105,  // objects changed by other sessions (clients: kWireResetClasses)
  kWireUpGetSecondStartValue = 15,  // one of the values of kWireGetStartValues
  kWireUpBeginCommit = 101,         // a commit's writes follow (clients: kWireCommit)
  kWireUpEndCommit = 102,           // the writes are kept (clients: kWireRollback)
  kWireUpEndRollback = 103,         // the session's changes since the last commit are undone
};

// Word 0 of an answer: kWireReplyOk when the request was served. A request refused for its own
// words (an object that does not exist, counts that do not fit) keeps its code there with -1 in
// its last word. kWireReplyFailed says that the server could not serve it for a reason of its
// own (its base busy past its deadline, a storage failure): the request itself may be sound.
inline constexpr std::int32_t kWireReplyOk = 4;
inline constexpr std::int32_t kWireReplyFailed = -1;

// The login: 60 words, in network byte order, answered in one piece; word 4 of the answer is
// non-zero when it was accepted.
inline constexpr int kWireLoginWords = 60;
inline constexpr int kWireLoginAccepted = 4;
