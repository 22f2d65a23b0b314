// The entry of NvImCod: chooses and loads the language strings, then runs the main dialog until
// it is closed. Needs a QApplication; takes the command line without the program's name.
// Returns 0 when the language file cannot be loaded (after saying so), 1 otherwise.
#pragma once

#include <string>
#include <vector>

int NvImCodMain(const std::vector<std::string>& args);
