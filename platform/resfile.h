// Language resource files, the stand-in for the programs' language resource libraries: one file
// per language in the administration directory, lines "number<TAB>text" (French in ISO 8859-1),
// blank lines and lines starting with "#" skipped, CR LF accepted. Reads a whole file or nothing.
#pragma once

#include <map>
#include <string>

// The strings of the file by number; false (strings untouched) when it cannot be read or holds
// a line that is not "number<TAB>text".
bool ResFileRead(const std::string& path, std::map<int, std::string>& strings);
