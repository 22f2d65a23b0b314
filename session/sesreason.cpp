// The system's reasons in the catalogue's language: the logs are French, and a reason the C
// library gives in English would leave the user with half a message. Errors without a text of
// their own here are named by their number and the system's symbol.
#include <cerrno>
#include <cstring>
#include <string>

#include "session/session.h"

namespace {

struct Reason {
  int error;
  const char* text;
};

// ISO 8859-1, as the catalogue.
constexpr Reason kReasons[] = {
    {EPERM, "op\xE9ration non permise"},
    {ENOENT, "fichier ou r\xE9pertoire absent"},
    {EIO,
     "erreur d'entr\xE9"
     "e-sortie"},
    {ENXIO, "p\xE9riph\xE9rique absent"},
    {EBADF, "descripteur de fichier incorrect"},
    {ENOMEM, "m\xE9moire insuffisante"},
    {EACCES,
     "permission refus\xE9"
     "e"},
    {EBUSY,
     "ressource occup\xE9"
     "e"},
    {EEXIST, "le fichier existe d\xE9j\xE0"},
    {EXDEV, "lien entre syst\xE8mes de fichiers impossible"},
    {ENOTDIR, "un \xE9l\xE9ment du chemin n'est pas un r\xE9pertoire"},
    {EISDIR, "c'est un r\xE9pertoire"},
    {EINVAL, "argument incorrect"},
    {ENFILE, "trop de fichiers ouverts dans le syst\xE8me"},
    {EMFILE, "trop de fichiers ouverts par le processus"},
    {ETXTBSY,
     "fichier ex\xE9"
     "cutable occup\xE9"},
    {EFBIG, "fichier trop grand"},
    {ENOSPC, "plus de place sur le disque"},
    {ESPIPE, "d\xE9placement impossible dans ce fichier"},
    {EROFS, "syst\xE8me de fichiers en lecture seule"},
    {EMLINK, "trop de liens"},
    {EPIPE, "tube rompu"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {ENOTEMPTY, "r\xE9pertoire non vide"},
    {ELOOP, "trop de liens symboliques (ou lien symbolique refus\xE9)"},
    {EWOULDBLOCK, "ressource temporairement indisponible"},
    {EINTR, "appel syst\xE8me interrompu"},
    {EDQUOT, "quota de disque d\xE9pass\xE9"},
    {ESTALE, "fichier r\xE9seau p\xE9rim\xE9"},
    {EOVERFLOW,
     "valeur trop grande pour le type de donn\xE9"
     "es"},
};

}  // namespace

std::string SesSystemReason(int error) {
  for (const Reason& reason : kReasons)
    if (reason.error == error) return reason.text;
  const char* name = strerrorname_np(error);
  return "erreur syst\xE8me " + std::to_string(error) +
         (name != nullptr ? std::string(" (") + name + ")" : "");
}
