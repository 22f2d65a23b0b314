// Reading stages of the EDIGeO to FED direction, second half: the lot's SCD file, read in three
// passes into EaScdTable, EaTextObjectTable and EaTextLinkTable (translator/eastate.h), and the
// check that every EDIGeO item the parameter model maps is in the schema read. Each returns 0,
// or -9999 once every failure is reported through SesReportError. Needs the DIC read first.
#pragma once

int EaReadScd();
// All missing items are reported ("ER" 320, 321, 322) before the stage fails.
int EaCheckModelRefs();
