#include "zelrpc/daemon/hublog.h"

#include "zelrpc/runtime/zelrpc.h"

void HubLogDated(bool dated) { SvcLogDated(dated); }

void HubLog(const std::string& text) { SvcLog(text); }
