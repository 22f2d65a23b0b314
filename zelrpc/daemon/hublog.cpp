#include "zelrpc/daemon/hublog.h"

#include "zelrpc/runtime/svclog.h"

void HubLogDated(bool dated) { SvcLogDated(dated); }

void HubLog(const std::string& text) { SvcLog(text); }
