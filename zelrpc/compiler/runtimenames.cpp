// The run time's inherited member names, from zelrpc/runtime/zelrpc.h: SvcSocket's public and
// protected members, then SvcServer's and SvcClient's own.
#include "zelrpc/compiler/runtimenames.h"

#include <cstring>

namespace {

const char* const kMembers[] = {
    "SvcSocket::disconnect",
    "SvcSocket::error",
    "SvcSocket::close",
    "SvcSocket::isClient",
    "SvcSocket::isServer",
    "SvcSocket::createSocket",
    "SvcSocket::connect",
    "SvcSocket::connectSocket",
    "SvcSocket::reconnect",
    "SvcSocket::probe",
    "SvcSocket::write",
    "SvcSocket::flush",
    "SvcSocket::read",
    "SvcSocket::fill",
    "SvcSocket::recvSome",
    "SvcSocket::sendAll",
    "SvcSocket::errorWithErrno",
    "SvcSocket::peerText",
    "SvcSocket::dropBrokenStream",
    "SvcSocket::requireBuffered",
    "SvcSocket::callBegin",
    "SvcSocket::callEnd",
    "SvcSocket::callStatus",
    "SvcSocket::callReason",
    "SvcSocket::setDeadline",
    "SvcSocket::deadline",
    "SvcSocket::setStringLimit",
    "SvcSocket::stringLimit",
    "SvcSocket::localHostName",
    "SvcSocket::resetBuffers",
    "SvcSocket::fd",
    "SvcSocket::name",
    "SvcSocket::filter",
    "SvcSocket::setFilter",
    "SvcSocket::setNonBlocking",
    "SvcSocket::setDisconnectHook",
    "SvcSocket::disconnectHook",
    "SvcSocket::localPort",
    "SvcSocket::remotePort",
    "SvcSocket::localAddress",
    "SvcSocket::remoteAddress",
    "SvcSocket::hasBufferedInput",
    "SvcSocket::fail",
    "SvcSocket::startDeadline",
    "SvcSocket::failedAlready",
    "SvcSocket::remainingMs",
    "SvcSocket::readChunk",
    "SvcSocket::writeChunk",
    "SvcSocket::setRemote",
    "SvcSocket::abortOnReadFailure_",
    "SvcSocket::bufferedInput_",
    "SvcSocket::replySink_",
    "SvcSocket::bulkTexts_",
    "SvcSocket::socket_",
    "SvcSocket::nonBlocking_",
    "SvcSocket::localPort_",
    "SvcSocket::remotePort_",
    "SvcSocket::localAddress_",
    "SvcSocket::remoteAddress_",
    "SvcSocket::recvBuffer_",
    "SvcSocket::readPos_",
    "SvcSocket::readEnd_",
    "SvcServer::dispatch",
    "SvcServer::listen",
    "SvcServer::accept",
    "SvcServer::reqRegister",
    "SvcServer::svcExport",
    "SvcServer::setIdleTimeout",
    "SvcServer::idleTimeout",
    "SvcServer::setRequestDeadline",
    "SvcServer::requestDeadline",
    "SvcServer::inputLimit",
    "SvcServer::acceptConnection",
    "SvcServer::serveBuffered",
    "SvcServer::dropConnection",
    "SvcServer::listenSocket",
    "SvcServer::registered",
    "SvcServer::highestIndex",
    "SvcClient::import",
    "SvcClient::reimport",
};

}  // namespace

const char* RunTimeMemberNamed(const std::string& name) {
  for (const char* member : kMembers) {
    const char* own = std::strstr(member, "::") + 2;
    if (name == own) return member;
  }
  return nullptr;
}
