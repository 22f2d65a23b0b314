// Every message the cache server issues: its number (the catalogue key), its severity and the
// kinds of its arguments in order ('A' a text, 'I' an integer), which are the placeholders its
// catalogue line holds. The texts themselves are the catalogue's.
#pragma once

#include <span>

inline constexpr int kQCMesNotWritable = 18;
inline constexpr int kQCMesUpstreamRefused = 26002;
inline constexpr int kQCMesServiceFound = 26003;
inline constexpr int kQCMesSocketCreate = 26004;
inline constexpr int kQCMesBind = 26005;
inline constexpr int kQCMesAccept = 26006;
inline constexpr int kQCMesUnknownId = 26010;
inline constexpr int kQCMesLoginIO = 26012;
inline constexpr int kQCMesUpstreamReceive = 26013;
inline constexpr int kQCMesUpstreamSend = 26014;
inline constexpr int kQCMesObjectDeleted = 26017;
inline constexpr int kQCMesServiceUnknown = 26019;
inline constexpr int kQCMesSessionEnded = 26020;
inline constexpr int kQCMesLoggedIn = 26021;
inline constexpr int kQCMesParamFile = 26022;
inline constexpr int kQCMesCommitEnded = 26023;
inline constexpr int kQCMesRollbackEnded = 26024;
inline constexpr int kQCMesLoginTimeout = 26025;
inline constexpr int kQCMesIdleTimeout = 26026;
inline constexpr int kQCMesFileLog = 26027;
inline constexpr int kQCMesBadCounts = 26028;
inline constexpr int kQCMesLoginMalformed = 26029;
inline constexpr int kQCMesAccountRefused = 26030;
inline constexpr int kQCMesLoginLoop = 26031;
inline constexpr int kQCMesUpstreamDeadline = 26032;
inline constexpr int kQCMesSessionCap = 26033;
inline constexpr int kQCMesUpstreamFailed = 26034;
inline constexpr int kQCMesListening = 26035;
inline constexpr int kQCMesStopped = 26036;
inline constexpr int kQCMesMessageDeadline = 26037;
inline constexpr int kQCMesRepeated = 26038;
inline constexpr int kQCMesDescriptors = 26039;
inline constexpr int kQCMesSessionEndedMisses = 26040;

inline constexpr int kQCMesInformation = 0;
inline constexpr int kQCMesError = 1;

struct QCMesSpec {
  int number;
  int severity;
  const char* arguments;
};

std::span<const QCMesSpec> QCMesList();
