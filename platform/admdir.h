// The administration directory (adm/): the shipped message catalogues, language files, icons
// and the cache server's parameter files. One rule finds it for every program: the directory
// named by TAVO_ADM when that is set and not empty; else where the caller has always looked (the
// working directory, for the programs that say so); else the installed directory found from the
// program's own location, <bin>/../share/norva/adm, so that an installation under any prefix,
// or moved whole, still finds its files. Reads the environment and the file system only.
#pragma once

#include <string>
#include <string_view>

// Where a file is looked for when TAVO_ADM is unset, before the installed directory.
enum class AdmFallback {
  kInstalledOnly,    // nowhere else
  kWorkingDirectory  // first by its bare name in the working directory
};

// The path of the file: "$TAVO_ADM/file" whether or not it exists there; else the first place of
// the fallback that holds a readable file of that name; else, when none does, the bare name for
// kWorkingDirectory (a failure then names what was looked for, as before) and "" for
// kInstalledOnly.
std::string AdmFile(std::string_view file, AdmFallback fallback);

// The sentence a failure to find the file adds, in French or in English: every place looked
// in, in order, and the variable that sets the first one (ISO 8859-1, as the catalogues are).
std::string AdmPlacesLooked(std::string_view file, AdmFallback fallback, bool english = false);

// The directory itself, for a caller that builds names in it: TAVO_ADM when set and not empty,
// else the installed directory when it exists, else "".
std::string AdmDir();

// <directory of the running program>/../share/norva/adm, whether or not it exists ("" when the
// program's path cannot be read). The program's path has its links resolved, so a link to an
// installed program finds the installation it points into.
std::string AdmInstalledDir();
