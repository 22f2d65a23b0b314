// The answers every program of the family gives alike on its command line: "--help" writes the
// program's usage on standard output, "--version" its name and the family's version, both with
// status 0; a refused command line gets the usage on standard error and status 2. Programs ask
// before doing anything else, so both answers need no display, no settings and no file.
#pragma once

// The family's version, as the build names it ("1.5.1").
const char* CliVersion();

// When an argument after the program's name is "--help" or "--version" (the first such one
// counts): writes that answer to standard output and returns the exit status, 0, or 1 when the
// answer could not be written. -1 when neither was asked.
int CliAnswer(int argc, const char* const* argv, const char* program, const char* usage);

// Writes the usage to standard error; returns 2, the status of a refused command line.
int CliRefuse(const char* usage);
