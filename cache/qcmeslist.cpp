#include "cache/qcmeslist.h"

namespace {

constexpr QCMesSpec kMessages[] = {
    {kQCMesNotWritable, kQCMesError, "I"},            // object id
    {kQCMesUpstreamRefused, kQCMesError, "AA"},       // upstream service, the system's reason
    {kQCMesServiceFound, kQCMesInformation, "AAIA"},  // service, entry text, port, protocol
    {kQCMesSocketCreate, kQCMesError, "AIA"},         // service, error number, its text
    {kQCMesBind, kQCMesError, "AAIIA"},  // service, address, port, error number, its text
    {kQCMesAccept, kQCMesError, "AIA"},
    {kQCMesUnknownId, kQCMesError, "I"},
    {kQCMesLoginIO, kQCMesError, "IA"},          // socket handle, the system's reason
    {kQCMesUpstreamReceive, kQCMesError, "AA"},  // upstream service, the system's reason
    {kQCMesUpstreamSend, kQCMesError, "AA"},
    {kQCMesObjectDeleted, kQCMesError, "I"},
    {kQCMesServiceUnknown, kQCMesError, "A"},
    {kQCMesSessionEnded, kQCMesInformation, "AAA"},  // the three login texts
    {kQCMesLoggedIn, kQCMesInformation, "AAA"},
    {kQCMesParamFile, kQCMesInformation, "A"},     // parameter file path
    {kQCMesCommitEnded, kQCMesInformation, "AI"},  // base name, session number
    {kQCMesRollbackEnded, kQCMesInformation, "AI"},
    {kQCMesLoginTimeout, kQCMesError, "II"},                // socket handle, seconds
    {kQCMesIdleTimeout, kQCMesInformation, "AAAI"},         // the three login texts, seconds
    {kQCMesFileLog, kQCMesError, "AIA"},                    // file log path, error number, its text
    {kQCMesBadCounts, kQCMesError, "I"},                    // request code
    {kQCMesLoginMalformed, kQCMesError, "II"},              // socket handle, words read
    {kQCMesAccountRefused, kQCMesError, "AA"},              // upstream service, account
    {kQCMesLoginLoop, kQCMesError, "AI"},                   // upstream service, logins relayed
    {kQCMesUpstreamDeadline, kQCMesError, "AAI"},           // upstream service, the wait, seconds
    {kQCMesSessionCap, kQCMesError, "AI"},                  // service, sessions
    {kQCMesUpstreamFailed, kQCMesError, "AI"},              // upstream service, request code
    {kQCMesListening, kQCMesInformation, "AAI"},            // service, address, port
    {kQCMesStopped, kQCMesInformation, "A"},                // service
    {kQCMesMessageDeadline, kQCMesError, "II"},             // socket handle, seconds
    {kQCMesRepeated, kQCMesInformation, "AI"},              // the line, times repeated
    {kQCMesDescriptors, kQCMesInformation, "III"},          // descriptor limit, session cap, asked
    {kQCMesSessionEndedMisses, kQCMesInformation, "AAAI"},  // login texts, misses not written
};

}  // namespace

std::span<const QCMesSpec> QCMesList() { return kMessages; }
