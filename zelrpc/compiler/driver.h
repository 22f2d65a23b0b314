// The zelrpcc command line: reads the options, opens the description and the output, runs the
// parse and the chosen back end, and reports the first error. Returns the exit status (0 done,
// 1 usage, file or parse error) rather than ending the process; never leaves a partial output
// file behind except the C++ server header of a description that failed to parse.
#pragma once

int RpccMain(int argc, char** argv);
