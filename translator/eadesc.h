// Reading stages of the EDIGeO to FED direction, first half: the exchange's THF file (exchange
// date, the lot's file names and references, the VecFileList), the lot's GEN file (structure
// codes) and its DIC file (EaDicTable, EaPrecodedValues, the special dictionary keys), into the
// shared run state of translator/eastate.h. Each returns 0, or -9999 once the failure is
// reported through SesReportError. The GEO and QAL files are only checked (EaCheckSideFiles).
#pragma once

int EaReadThf();
int EaReadGen();
int EaReadDic();
// The GEO and QAL files the THF names are read through to their EOM: one that is missing, cut
// or unreadable gives "NT" 46 with its reason, and the run goes on (0).
int EaCheckSideFiles();
