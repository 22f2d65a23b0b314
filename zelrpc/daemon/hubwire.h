// The connection daemon's protocol: its procedure numbers and the layout of its replies, read
// and written through an SvcSocket in the framework's wire encoding.
// Readers stop at the first broken read and say so, so that a peer's bad count or a dropped
// connection never turns into invented entries. Nothing here flushes or connects.
#pragma once

#include "zelrpc/daemon/hubtable.h"
#include "zelrpc/runtime/zelrpc.h"

#include <vector>

enum HubProc {
  HubProcWatchProcess = 0,
  HubProcExportService = 1,
  HubProcUnexportService = 2,
  HubProcReleaseService = 3,
  HubProcImportService = 4,
  HubProcLookupLocal = 5,
  HubProcJoin = 6,
  HubProcHello = 7,
  HubProcLeave = 8,
  HubProcListLocal = 9,
  HubProcStop = 10,
  HubProcListAll = 11,
};

// The reply of an import or a lookup.
struct HubAnswer {
  int found = 0;
  HubText host;
  int port = 0;
};

// Bounds how long each wait on a link to a peer lasts (10 seconds). The site's daemons answer at
// once; without a bound, two daemons importing from each other at the same moment would hold a
// daemon (and every host that asks it) forever. Requests from clients are bounded by the
// dispatcher's request deadline instead.
void HubBoundWait(SvcSocket& socket);

// Each reader returns false once the connection broke under it.
bool HubReadInt(SvcSocket& socket, int& value);
bool HubReadText(SvcSocket& socket, HubText& text);
void HubWriteText(SvcSocket& socket, const HubText& text);

void HubWriteAnswer(SvcSocket& socket, const HubAnswer& answer);
bool HubReadAnswer(SvcSocket& socket, HubAnswer& answer);

// One host: count, then per entry name, filter, port, used; then the host name.
void HubWriteHost(SvcSocket& socket, const HostEntry& host);
bool HubReadHost(SvcSocket& socket, HostEntry& host);

// A host count, then each host; read back in the order of the reply.
void HubWriteHostList(SvcSocket& socket, const std::vector<HostEntry>& hosts);
bool readHostList(SvcSocket& socket, std::vector<HostEntry>& hosts);
