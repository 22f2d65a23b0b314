// The readers that several subsystems share, as their callers see them: the administration
// directory, the probe of the display, message catalogues, the answers every program gives to
// --help and --version, language resource files, the services database, and the conversion of
// what a program tells the user into the locale's charset. Each reader reads its file when asked
// and gives a failure back as a result, never on a stream. This library depends on nothing else
// of ours.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The administration directory (adm/): the shipped message catalogues, language files, icons
// and the cache server's parameter files. One rule finds it for every program: the directory
// named by TAVO_ADM when that is set and not empty; else where the caller has always looked (the
// working directory, for the programs that say so); else the installed directory found from the
// program's own location, <bin>/../share/norva/adm, so that an installation under any prefix,
// or moved whole, still finds its files. Reads the environment and the file system only.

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

// The display a window program would open, probed before its window library starts: that
// library ends the process with an abort when its platform cannot open the display, so the
// window programs ask first and open a window, run without one, or say why they cannot.
// Follows the platforms the window library would try, in its order (QT_QPA_PLATFORM, else the
// session's), and for a display server does what that library does first: the X connection
// set-up with the user's cookie for that display, or a Wayland client's first round trip, so a
// server that refuses the client counts as no display. Then closes the connection; never waits
// more than a few seconds for a server, never prints.

enum class DisplayKind {
  kNone,    // no display, or none that accepts the client: a window cannot be opened
  kHidden,  // a platform that draws nowhere (offscreen, minimal): windows work, unseen
  kScreen,  // a display server answered, or a platform that draws on a device of its own
};

struct DisplayState {
  DisplayKind kind = DisplayKind::kNone;
  std::string reason;  // for kNone: why, in English, naming the display tried
};

DisplayState DisplayProbe();

// Message catalogues: up to 30 open catalogue files of "$set" sections and numbered message lines,
// each message addressed by (set, number). A catalogue is read whole when it opens, and its file
// closed; look-ups never touch the file. Failures are results, never messages: a text that
// cannot be found becomes the default or the unknown-message text, so the look-ups never return
// an empty text. Not reentrant; callers on several threads lock around it.

int MsgOpenCatalogue(const char* path);
int MsgCloseCatalogue(int catalogue);
int MsgCurrentCatalogue();
void MsgSetCurrentCatalogue(int catalogue);

// The text of (set, number); the file's escapes "\r\n" and "\n" become CR LF.
std::string MsgGetText(int catalogue, int set, int number, const char* defaultText);

// The text of (set, number) with its placeholders $A$ (texts), $I$ (ints), $R$ (floats) and
// $D$ (doubles) replaced by the given values in order.
std::string MsgFormatText(int catalogue, int set, int number, const char* defaultText,
                          const std::vector<int>& ints, const std::vector<float>& reals,
                          const std::vector<double>& doubles,
                          const std::vector<std::string>& texts);

// The answers every program of the family gives alike on its command line: "--help" writes the
// program's usage on standard output, "--version" its name and the family's version, both with
// status 0; a refused command line gets the usage on standard error and status 2. Programs ask
// before doing anything else, so both answers need no display, no settings and no file.

// When an argument after the program's name is "--help" or "--version" (the first such one
// counts): writes that answer to standard output and returns the exit status, 0, or 1 when the
// answer could not be written. -1 when neither was asked.
int CliAnswer(int argc, const char* const* argv, const char* program, const char* usage);

// Writes the usage to standard error; returns 2, the status of a refused command line.
int CliRefuse(const char* usage);

// Language resource files, the stand-in for the programs' language resource libraries: one file
// per language in the administration directory, lines "number<TAB>text" (French in ISO 8859-1),
// blank lines and lines starting with "#" skipped, CR LF accepted. Reads a whole file or nothing.

// The strings of the file by number; false (strings untouched) when it cannot be read or holds
// a line that is not "number<TAB>text".
bool ResFileRead(const std::string& path, std::map<int, std::string>& strings);

// The services database, the stand-in for the system's table of named network services: lines
// "name port/protocol alias ..." of a text file, "#" starting a comment, CR LF accepted; a name
// matches the official name or an alias; a line that is not well formed is passed over. The file
// is read at each look-up; nothing is cached and nothing is printed.

struct ServicesEntry {
  std::string name;  // the official name
  std::vector<std::string> aliases;
  int port = 0;  // 1 to 65535, host order
  std::string protocol;
};

// "/etc/services", or the file named by the environment variable NORVA_SERVICES_FILE when it is
// set and not empty (tests and trial runs name their own).
std::string ServicesDefaultFile();

// The first entry of the file that names the service for the protocol; false when none does or
// the file cannot be read.
bool ServicesLookup(const std::string& file, const std::string& name, const std::string& protocol,
                    ServicesEntry& entry);

// Text for the user: what a program writes to a terminal, its standard output and error, and so
// to a journal, in the character set of the user's locale. Only LC_CTYPE is taken from the
// environment (LC_ALL, else LC_CTYPE, else LANG), and without touching the process's locale, so
// numbers keep their C form everywhere. Files whose charset is fixed, such as the logs, never go
// through here.

// The text in the locale's charset. The catalogues' texts are ISO 8859-1; bytes that form a
// whole UTF-8 sequence (a name typed in a UTF-8 locale) are taken as that character. In the C or
// POSIX locale, or where the charset lacks a character, a letter with a mark becomes its base
// letter and any other character a '?'.
std::string UserText(std::string_view text);

// Writes UserText(text) whole to the descriptor with write(2); false when it could not.
bool UserWrite(int fd, std::string_view text);
