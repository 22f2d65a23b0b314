#include "cache/qcmeslist.h"

namespace {

constexpr QCMesSpec kMessages[] = {
    {kQCMesNotWritable, kQCMesError, "I"},            // object id
    {kQCMesUpstreamRefused, kQCMesError, "A"},        // upstream service
    {kQCMesServiceFound, kQCMesInformation, "AAIA"},  // service, entry text, port, protocol
    {kQCMesSocketCreate, kQCMesError, "AI"},          // service, error number
    {kQCMesBind, kQCMesError, "AI"},
    {kQCMesAccept, kQCMesError, "AI"},
    {kQCMesUnknownId, kQCMesError, "I"},
    {kQCMesLoginIO, kQCMesError, "I"},  // socket handle
    {kQCMesUpstreamReceive, kQCMesError, "A"},
    {kQCMesUpstreamSend, kQCMesError, "A"},
    {kQCMesObjectDeleted, kQCMesError, "I"},
    {kQCMesServiceUnknown, kQCMesError, "A"},
    {kQCMesSessionEnded, kQCMesInformation, "AAA"},  // the three login texts
    {kQCMesLoggedIn, kQCMesInformation, "AAA"},
    {kQCMesParamFile, kQCMesInformation, "A"},     // parameter file path
    {kQCMesCommitEnded, kQCMesInformation, "AI"},  // base name, session number
    {kQCMesRollbackEnded, kQCMesInformation, "AI"},
    {kQCMesLoginTimeout, kQCMesError, "II"},         // socket handle, seconds
    {kQCMesIdleTimeout, kQCMesInformation, "AAAI"},  // the three login texts, seconds
    {kQCMesFileLog, kQCMesError, "AI"},              // file log path, error number
    {kQCMesBadCounts, kQCMesError, "I"},             // request code
};

}  // namespace

std::span<const QCMesSpec> QCMesList() { return kMessages; }
