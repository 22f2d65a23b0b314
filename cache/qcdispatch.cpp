// The dispatch table: every request code the cache server knows, beside the handler that
// answers it; and the dispatcher, which runs that handler and catches its request error. A code
// that the table does not list (34, 36, 37, 39, 40, 47, 48, 54, 56, 59, and every code outside 1
// to 105) is unsupported and answered unchanged.
#include <array>
#include <exception>

#include "cache/qcclientkorv.h"
#include "cache/qcinterface.h"
#include "cache/qcmes.h"
#include "cache/qcmessage.h"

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
      {1, &QCInterface::OnSetValues},
      {2, &QCInterface::OnAddSon},
      {3, &QCInterface::OnAcknowledge},
      {4, &QCInterface::OnSetName},
      {5, &QCInterface::OnNewId},
      {6, &QCInterface::OnAcknowledge},
      {7, &QCInterface::OnAddRelation},
      {8, &QCInterface::OnCreateObject},
      {9, &QCInterface::OnAcknowledge},
      {10, &QCInterface::OnSetData},
      {11, &QCInterface::OnAcknowledge},
      {12, &QCInterface::OnAcknowledge},
      {13, &QCInterface::OnAcknowledge},
      {14, &QCInterface::OnAcknowledge},
      {15, &QCInterface::OnGetStartValues},
      {16, &QCInterface::OnAcknowledge},
      {17, &QCInterface::OnAcknowledge},
      {18, &QCInterface::OnFormatDate},
      {19, &QCInterface::OnGetDate},
      {20, &QCInterface::OnAcknowledge},
      {21, &QCInterface::OnAcknowledge},
      {22, &QCInterface::OnAcknowledge},
      {23, &QCInterface::OnAcknowledge},
      {24, &QCInterface::OnRelayCountOfType},
      {25, &QCInterface::OnAcknowledge},
      {26, &QCInterface::OnAcknowledge},
      {27, &QCInterface::OnFindByName},
      {28, &QCInterface::OnGetFather},
      {29, &QCInterface::OnAcknowledge},
      {30, &QCInterface::OnGetData},
      {31, &QCInterface::OnAcknowledge},
      {32, &QCInterface::OnGetValues},
      {33, &QCInterface::OnAcknowledge},
      {35, &QCInterface::OnGetName},
      {38, &QCInterface::OnGetTypeCode},
      {41, &QCInterface::OnNextObject},
      {42, &QCInterface::OnGetSon},
      {43, &QCInterface::OnAcknowledge},
      {44, &QCInterface::OnGetRelation},
      {45, &QCInterface::OnGetTableComponent},
      {46, &QCInterface::OnAcknowledge},
      {49, &QCInterface::OnAcknowledge},
      {50, &QCInterface::OnDeleteObject},
      {51, &QCInterface::OnDetachFromFather},
      {52, &QCInterface::OnClearName},
      {53, &QCInterface::OnDeleteObject},
      {55, &QCInterface::OnRemoveRelation},
      {57, &QCInterface::OnAcknowledge},
      {58, &QCInterface::OnAcknowledge},
      {60, &QCInterface::OnAcknowledge},
      {61, &QCInterface::OnAcknowledge},
      {62, &QCInterface::OnListContents},
      {63, &QCInterface::OnGetBaseWindow},
      {64, &QCInterface::OnGetClassList},
      {65, &QCInterface::OnGetClassIds},
      {66, &QCInterface::OnSetCreationDate},
      {67, &QCInterface::OnSetChangeDate},
      {68, &QCInterface::OnAcknowledge},
      {69, &QCInterface::OnGetBaseName},
      {70, &QCInterface::OnGetFirstStartValue},
      {71, &QCInterface::OnAcknowledge},
      {72, &QCInterface::OnRelayNamedIds},
      {73, &QCInterface::OnDumpIndirection},
      {74, &QCInterface::OnAcknowledge},
      {75, &QCInterface::OnAcknowledge},
      {76, &QCInterface::OnGetClassSlot},
      {77, &QCInterface::OnAcknowledge},
      {78, &QCInterface::OnTestWritable},
      {79, &QCInterface::OnCheckWritable},
      {80, &QCInterface::OnAcknowledge},
      {81, &QCInterface::OnAcknowledge},
      {82, &QCInterface::OnGetSessionNumber},
      {83, &QCInterface::OnAcknowledge},
      {84, &QCInterface::OnGetBaseSummary},
      {85, &QCInterface::OnNextTableComponent},
      {86, &QCInterface::OnAcknowledge},
      {87, &QCInterface::OnAcknowledge},
      {88, &QCInterface::OnGetClassIdAt},
      {89, &QCInterface::OnAcknowledge},
      {90, &QCInterface::OnAcknowledge},
      {91, &QCInterface::OnAcknowledge},
      {92, &QCInterface::OnAcknowledge},
      {93, &QCInterface::OnAcknowledge},
      {94, &QCInterface::OnGetNameSlots},
      {95, &QCInterface::OnSetNameSlots},
      {96, &QCInterface::OnRemoveNameSlot},
      {97, &QCInterface::OnSetNameSlot},
      {98, &QCInterface::OnRemoveNameSlot},
      {99, &QCInterface::OnGetRecord},
      {100, &QCInterface::OnUpdateClassSlots},
      {101, &QCInterface::OnCommit},
      {102, &QCInterface::OnRollback},
      {103, &QCInterface::OnAcknowledge},
      {104, &QCInterface::OnAcknowledge},
      {105, &QCInterface::OnResetClasses},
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
    error.Log();
    if (error.Fatal() == QCClientKorv::ReplyThenEnd) return -2;
    return error.Fatal() ? -1 : 1;
  } catch (const std::exception&) {
    // A session that cannot go on (no memory left, a library failure) ends; the others go on.
    return -1;
  }
}

int QCInterface::OnUnsupported(Message) { return 0; }

int QCInterface::OnAcknowledge(Message) { return 0; }
