// The dispatch table: every request code the cache server knows, beside the handler that
// answers it; and the dispatcher, which runs that handler and catches its request error. A code
// that the table does not list (34, 36, 37, 39, 40, 47, 48, 54, 56, 59, and every code outside 1
// to 105) is unsupported and answered unchanged.
#include <array>
#include <exception>

#include "cache/qcclientkorv.h"
#include "cache/qcinterface.h"
#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcmessage.h"
#include "platform/upstream/wirecodes.h"

namespace {

constexpr int kLastCode = 105;

}  // namespace

QCInterface::Handler QCInterface::HandlerOf(int code) {
  struct Route {
    int code;
    Handler handler;
  };
  // OnAcknowledge answers a request that the cache has nothing to do for, as sent.
  static constexpr Route kRoutes[] = {
      {kWireSetValues, &QCInterface::OnSetValues},
      {kWireAddSon, &QCInterface::OnAddSon},
      {3, &QCInterface::OnAcknowledge},
      {kWireSetName, &QCInterface::OnSetName},
      {kWireNewId, &QCInterface::OnNewId},
      {6, &QCInterface::OnAcknowledge},
      {kWireAddRelation, &QCInterface::OnAddRelation},
      {kWireCreateObject, &QCInterface::OnCreateObject},
      {9, &QCInterface::OnAcknowledge},
      {kWireSetData, &QCInterface::OnSetData},
      {11, &QCInterface::OnAcknowledge},
      {12, &QCInterface::OnAcknowledge},
      {13, &QCInterface::OnAcknowledge},
      {14, &QCInterface::OnAcknowledge},
      {kWireGetStartValues, &QCInterface::OnGetStartValues},
      {16, &QCInterface::OnAcknowledge},
      {17, &QCInterface::OnAcknowledge},
      {kWireFormatDate, &QCInterface::OnFormatDate},
      {kWireGetDate, &QCInterface::OnGetDate},
      {20, &QCInterface::OnAcknowledge},
      {21, &QCInterface::OnAcknowledge},
      {22, &QCInterface::OnAcknowledge},
      {23, &QCInterface::OnAcknowledge},
      {kWireCountOfType, &QCInterface::OnRelayCountOfType},
      {25, &QCInterface::OnAcknowledge},
      {26, &QCInterface::OnAcknowledge},
      {kWireFindByName, &QCInterface::OnFindByName},
      {kWireGetFather, &QCInterface::OnGetFather},
      {29, &QCInterface::OnAcknowledge},
      {kWireGetData, &QCInterface::OnGetData},
      {31, &QCInterface::OnAcknowledge},
      {kWireGetValues, &QCInterface::OnGetValues},
      {33, &QCInterface::OnAcknowledge},
      {kWireGetName, &QCInterface::OnGetName},
      {kWireGetTypeCode, &QCInterface::OnGetTypeCode},
      {kWireNextObject, &QCInterface::OnNextObject},
      {kWireGetSon, &QCInterface::OnGetSon},
      {43, &QCInterface::OnAcknowledge},
      {kWireGetRelation, &QCInterface::OnGetRelation},
      {kWireGetTableComponent, &QCInterface::OnGetTableComponent},
      {46, &QCInterface::OnAcknowledge},
      {49, &QCInterface::OnAcknowledge},
      {kWireDropObject, &QCInterface::OnDeleteObject},
      {kWireDetachFromFather, &QCInterface::OnDetachFromFather},
      {kWireClearName, &QCInterface::OnClearName},
      {kWireDeleteObject, &QCInterface::OnDeleteObject},
      {kWireRemoveRelation, &QCInterface::OnRemoveRelation},
      {57, &QCInterface::OnAcknowledge},
      {58, &QCInterface::OnAcknowledge},
      {60, &QCInterface::OnAcknowledge},
      {61, &QCInterface::OnAcknowledge},
      {kWireListContents, &QCInterface::OnListContents},
      {kWireGetBaseWindow, &QCInterface::OnGetBaseWindow},
      {kWireGetClassList, &QCInterface::OnGetClassList},
      {kWireGetClassIds, &QCInterface::OnGetClassIds},
      {kWireSetCreationDate, &QCInterface::OnSetCreationDate},
      {kWireSetChangeDate, &QCInterface::OnSetChangeDate},
      {68, &QCInterface::OnAcknowledge},
      {kWireGetBaseName, &QCInterface::OnGetBaseName},
      {kWireGetFirstStartValue, &QCInterface::OnGetFirstStartValue},
      {71, &QCInterface::OnAcknowledge},
      {kWireGetNamedIds, &QCInterface::OnRelayNamedIds},
      {kWireDumpIndirection, &QCInterface::OnDumpIndirection},
      {74, &QCInterface::OnAcknowledge},
      {75, &QCInterface::OnAcknowledge},
      {kWireGetClassSlot, &QCInterface::OnGetClassSlot},
      {77, &QCInterface::OnAcknowledge},
      {kWireTestWritable, &QCInterface::OnTestWritable},
      {kWireCheckWritable, &QCInterface::OnCheckWritable},
      {80, &QCInterface::OnAcknowledge},
      {81, &QCInterface::OnAcknowledge},
      {kWireGetSessionNumber, &QCInterface::OnGetSessionNumber},
      {83, &QCInterface::OnAcknowledge},
      {kWireGetBaseSummary, &QCInterface::OnGetBaseSummary},
      {kWireNextTableComponent, &QCInterface::OnNextTableComponent},
      {86, &QCInterface::OnAcknowledge},
      {87, &QCInterface::OnAcknowledge},
      {kWireGetClassIdAt, &QCInterface::OnGetClassIdAt},
      {89, &QCInterface::OnAcknowledge},
      {90, &QCInterface::OnAcknowledge},
      {91, &QCInterface::OnAcknowledge},
      {92, &QCInterface::OnAcknowledge},
      {93, &QCInterface::OnAcknowledge},
      {kWireGetNameSlots, &QCInterface::OnGetNameSlots},
      {kWireSetNameSlots, &QCInterface::OnSetNameSlots},
      {kWireRemoveNameSlot, &QCInterface::OnRemoveNameSlot},
      {kWireSetNameSlot, &QCInterface::OnSetNameSlot},
      {kWireDropNameSlot, &QCInterface::OnRemoveNameSlot},
      {kWireGetRecord, &QCInterface::OnGetRecord},
      {kWireUpdateClassSlots, &QCInterface::OnUpdateClassSlots},
      {kWireCommit, &QCInterface::OnCommit},
      {kWireRollback, &QCInterface::OnRollback},
      {103, &QCInterface::OnAcknowledge},
      {104, &QCInterface::OnAcknowledge},
      {kWireResetClasses, &QCInterface::OnResetClasses},
  };
  static const std::array<Handler, kLastCode + 1> byCode = [] {
    std::array<Handler, kLastCode + 1> table{};
    table.fill(&QCInterface::OnUnsupported);
    for (const Route& route : kRoutes) table[static_cast<std::size_t>(route.code)] = route.handler;
    return table;
  }();
  if (code < 0 || code > kLastCode) return &QCInterface::OnUnsupported;
  return byCode[static_cast<std::size_t>(code)];
}

int QCInterface::Dispatch(int code, std::span<int32_t> message) {
  const Handler handler = HandlerOf(code);
  try {
    return (this->*handler)(message);
  } catch (QCMes& error) {
    error.SetRequestCode(message[kQCMessageCode]);
    if (error.Fatal() == QCClientKorv::ClientGone) return -1;
    LogFailure(error);
    if (error.Fatal() == QCClientKorv::ReplyThenEnd) return -2;
    return error.Fatal() ? -1 : 1;
  } catch (const std::exception&) {
    // A session that cannot go on (no memory left, a library failure) ends; the others go on.
    return -1;
  }
}

void QCInterface::LogFailure(const QCMes& error) {
  // A client probing ids would write a line per request: a session's first miss is written, the
  // others are counted for its closing line.
  if (error.Number() == kQCMesUnknownId && error.Fatal() == 0) {
    if (missWritten_) {
      ++unwrittenMisses_;
      return;
    }
    missWritten_ = true;
  }
  error.Log();
}

int QCInterface::OnUnsupported(Message) { return 0; }

int QCInterface::OnAcknowledge(Message) { return 0; }
