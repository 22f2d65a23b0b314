// The MTFL_IO message table and its reporting helpers. Numbers are places in the table and are
// printed in every diagnostic, so entries never move; the empty entries belong to operations
// this layer does not have and are kept only to hold the numbering.
#include "edigeo/mtflmsg.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "edigeo/feiv.h"

namespace {

struct MtflMsgState {
  unsigned headerRank = 0;
  std::string firstError;  // since the last MtflClearFirstError
};
MtflMsgState state;

constexpr std::size_t QuoteLimit = 72;

#define MTFL_WRITE_BLOCK \
  "Ecriture physique du bloc de type '%s' et d'identificateur '%s'\ndans le metafichier '%s'\n"
#define MTFL_READ_BLOCK "Lecture physique d'un bloc de type '%s' dans le metafichier '%s'\n"
#define MTFL_READ_RECORD "Lecture physique de l'enregistrement '%s' dans le metafichier '%s'\n"
#define MTFL_RECORD_DUMP \
  "\ndans le metafichier '%s'\nNature : '%c', Format : '%c', Longueur : '%hu', Valeur : '%s'"

void Report(int severity, int number, std::va_list args) {
  const char* format =
      number >= 1 && number <= MtflMessageCount ? MtflMessageTable[number - 1] : "";
  const std::string text = FeivFormat(format, args);
  if (severity == FeivFatal && state.firstError.empty()) {
    state.firstError = text;
    for (char& c : state.firstError)
      if (c == '\n') c = ' ';
  }
  PrintError(state.headerRank, severity, number, text.c_str());
}

}  // namespace

const char* const MtflMessageTable[MtflMessageCount] = {
    /* 1 */ "Allocation memoire impossible",
    /* 2 */ "Construction du metafichier '%s' de nom incorrect",
    /* 3 */
    "Construction du metafichier '%s'\nRecherche impossible d'une place disponible dans la pile "
    "des metafichiers",
    /* 4 */
    "Construction du metafichier '%s'\nEmpilage impossible du metafichier sur la pile des "
    "metafichiers",
    /* 5 */
    "Construction du metafichier '%s'\nReutilisation impossible d'une place libre de rang "
    "'%lu'\ndans la pile des metafichiers",
    /* 6 */ "Ouverture physique du metafichier de rang %lu non construit",
    /* 7 */ "Ouverture physique du metafichier '%s' en un mode non conforme",
    /* 8 */ "Ouverture physique du metafichier '%s' deja ouvert en mode '%s'",
    /* 9 */ "Ouverture physique du metafichier '%s' en mode lecture\nOuverture physique impossible",
    /* 10 */
    "Ouverture physique du metafichier '%s' en mode lecture\nLecture physique de l'enregistrement "
    "BOM",
    /* 11 */ "Ouverture physique du metafichier '%s' en mode lecture\nEnregistrement BOM absent",
    /* 12 */
    "Ouverture physique du metafichier '%s' en mode lecture\nEnregistrement BOM '%s' incompatible "
    "avec le nom du metafichier",
    /* 13 */
    "Ouverture physique du metafichier '%s' en mode lecture\nLecture physique de l'enregistrement "
    "CSE",
    /* 14 */ "Ouverture physique du metafichier '%s' en mode lecture\nEnregistrement CSE absent",
    /* 15 */
    "Ouverture physique du metafichier '%s' en mode lecture\nLecture physique du troisieme "
    "enregistrement du metafichier",
    /* 16 */
    "Ouverture physique du metafichier '%s' en mode ecriture\nOuverture physique impossible",
    /* 17 */
    "Ouverture physique du metafichier '%s' en mode ecriture\nconstruction impossible de "
    "l'enregistrement BOM",
    /* 18 */
    "Ouverture physique du metafichier '%s' en mode ecriture\nEcriture physique impossible de "
    "l'enregistrement BOM",
    /* 19 */
    "Ouverture physique du metafichier '%s' en mode ecriture\nJeu de caractere courant du "
    "metafichier non conforme",
    /* 20 */
    "Ouverture physique du metafichier '%s' en mode ecriture\nConstruction impossible de "
    "l'enregistrement CSE",
    /* 21 */
    "Ouverture physique du metafichier '%s' en mode ecriture\nEcriture physique impossible de "
    "l'enregistrement CSE",
    /* 22 */
    "Ouverture physique du metafichier '%s'\nMise a jour impossible de la pile des metafichiers",
    /* 23 */ "Fermeture physique du metafichier de rang '%lu' non construit",
    /* 24 */ "Fermeture physique du metafichier '%s' non ouvert",
    /* 25 */
    "Fermeture physique du metafichier '%s'\nConstruction impossible de l'enregistrement EOM",
    /* 26 */
    "Fermeture physique du metafichier '%s'\nEcriture physique impossible de l'enregistrement EOM",
    /* 27 */
    "Fermeture physique du metafichier '%s'\nMise a jour impossible de la pile des metafichiers",
    /* 28 */ "Rembobinage physique du metafichier de rang '%lu' non construit",
    /* 29 */ "Rembobinage physique du metafichier '%s' non ouvert en lecture",
    /* 30 */ "Rembobinage physique du metafichier '%s'\nLecture impossible de l'enregistrement BOM",
    /* 31 */ "Rembobinage physique du metafichier '%s'\nLecture impossible de l'enregistrement CSE",
    /* 32 */
    "Rembobinage physique du metafichier '%s'\nLecture impossible du troisieme enregistrement",
    /* 33 */
    "Rembobinage physique du metafichier '%s'\nMise a jour impossible de la pile des metafichiers",
    /* 34 */ "Destruction du metafichier de rang '%lu' non construit",
    /* 35 */ "Destruction du metafichier '%s' non ferme",
    /* 36 */
    "Destruction du metafichier '%s'\nExtraction du metafichier de la pile des metafichiers",
    /* 37 */
    "Destruction du metafichier '%s'\nMise a jour du metafichier libere dans la pile des "
    "metafichiers",
    /* 38 */ "Test de fin d'un metafichier de rang '%lu' non construit",
    /* 39 */ "Test de fin du metafichier '%s' non ouvert en lecture",
    /* 40 */
    "Ecriture physique du bloc d'identificateur '%s'\ndans le metafichier de rang '%lu' non "
    "construit",
    /* 41 */
    "Ecriture physique du bloc d'identificateur '%s'\ndans le metafichier '%s' non ouvert en "
    "ecriture",
    /* 42 */
    "Ecriture physique du bloc d'identificateur '%s'\ndans le metafichier '%s'\nBloc de type non "
    "conforme",
    /* 43 */ MTFL_WRITE_BLOCK "Construction impossible de l'enregistrement RTY",
    /* 44 */ MTFL_WRITE_BLOCK "Ecriture physique impossible de l'enregistrement RTY",
    /* 45 */ MTFL_WRITE_BLOCK "Construction impossible du champ RID",
    /* 46 */ MTFL_WRITE_BLOCK "Assignation d'une nature non conforme au champ RID",
    /* 47 */ MTFL_WRITE_BLOCK "Assignation d'un format non conforme au champ RID",
    /* 48 */ MTFL_WRITE_BLOCK "Assignation de la valeur non conforme '%s' au champ RID",
    /* 49 */ MTFL_WRITE_BLOCK "Decoupage impossible du champ RID en enregistrements",
    /* 50 */
    MTFL_WRITE_BLOCK "Extraction impossible de l'enregistrement de rang '%lu' du champ RID",
    /* 51 */
    MTFL_WRITE_BLOCK "Ecriture physique impossible de l'enregistrement de rang '%lu' du champ RID",
    /* 52 */ MTFL_WRITE_BLOCK "Destruction impossible du champ RID",
    /* 53 */ MTFL_WRITE_BLOCK "Extraction impossible du champ de rang '%lu'",
    /* 54 */ MTFL_WRITE_BLOCK "Decoupage impossible du champ '%s' en enregistrements",
    /* 55 */
    MTFL_WRITE_BLOCK "Extraction impossible de l'enregistrement de rang '%lu' du champ '%s'",
    /* 56 */
    MTFL_WRITE_BLOCK "Ecriture physique impossible de l'enregistrement de rang '%lu' du champ '%s'",
    /* 57 */ MTFL_WRITE_BLOCK "Mise a jour impossible de la pile des metafichiers",
    /* 58 */ "",
    /* 59 */ "",
    /* 60 */ "",
    /* 61 */ "Lecture physique d'un bloc dans le metafichier de rang '%lu' non construit",
    /* 62 */ "Lecture physique d'un bloc dans le metafichier '%s' non ouvert en lecture",
    /* 63 */
    "Lecture physique d'un bloc dans le metafichier '%s'\nPositionnement impossible sur un "
    "enregistrement RTY",
    /* 64 */
    "Lecture physique d'un bloc dans le metafichier '%s'\nLecture du bloc de type '%s' non "
    "conforme",
    /* 65 */
    "Lecture physique d'un bloc dans le metafichier '%s'\nConstruction impossible du bloc de type "
    "'%s'",
    /* 66 */
    "Lecture physique d'un bloc dans le metafichier '%s'\nLecture physique du premier "
    "enregistrement du champ RID\ndu bloc de type '%s'",
    /* 67 */ MTFL_READ_BLOCK "Champ RID absent du bloc",
    /* 68 */ MTFL_READ_BLOCK "Empilage impossible de l'enregistrement '%s'",
    /* 69 */
    MTFL_READ_BLOCK "Lecture physique impossible de l'enregistrement suivant un enregistrement TEX",
    /* 70 */ MTFL_READ_BLOCK "Lecture physique impossible d'un enregistrement du bloc",
    /* 71 */ MTFL_READ_BLOCK "Reconstruction d'un champ a partir d'une pile d'enregistrements",
    /* 72 */ MTFL_READ_BLOCK "Assignation de l'identificateur '%s' au bloc",
    /* 73 */ MTFL_READ_BLOCK "Destruction du champ RID",
    /* 74 */ MTFL_READ_BLOCK "Assignation du champ '%s' au bloc",
    /* 75 */ MTFL_READ_BLOCK "Mise a jour du metafichier dans la pile des metafichiers",
    /* 76 */ "Positionnement sur un bloc dans le metafichier de rang '%lu' non construit",
    /* 77 */ "Positionnement sur un bloc dans le metafichier '%s' non ouvert en lecture",
    /* 78 */
    "Positionnement sur un bloc dans le metafichier '%s'\nPositionnement physique en '%ld' "
    "impossible ",
    /* 79 */
    "Positionnement sur un bloc dans le metafichier '%s'\nMise a jour du metafichier dans la pile "
    "des metafichiers",
    /* 80 */ "Lecture physique d'un enregistrement dans le metafichier '%s'\nMetafichier bloque",
    /* 81 */ "Lecture physique d'un enregistrement dans le metafichier '%s'\nFin physique atteinte",
    /* 82 */ MTFL_READ_RECORD "Construction de l'enregistrement '%s'",
    /* 83 */ MTFL_READ_RECORD "Nature '%c' de l'enregistrement non conforme",
    /* 84 */ MTFL_READ_RECORD "Format '%c' de l'enregistrement non conforme",
    /* 85 */ MTFL_READ_RECORD "Longueur '%c%c' de l'enregistrement non conforme",
    /* 86 */ MTFL_READ_RECORD "Delimiteur '%c' de l'enregistrement non conforme",
    /* 87 */ "Lecture physique de l'enregistrement BOM non conforme" MTFL_RECORD_DUMP,
    /* 88 */ "Lecture physique de l'enregistrement CSE non conforme" MTFL_RECORD_DUMP,
    /* 89 */ "Lecture physique d'un enregistrement TEX non conforme" MTFL_RECORD_DUMP,
    /* 90 */ "Lecture physique d'un enregistrement NEX non conforme" MTFL_RECORD_DUMP,
    /* 91 */ "Lecture physique de l'enregistrement EOM non conforme" MTFL_RECORD_DUMP,
    /* 92 */ "Lecture physique de l'enregistrement '%s' non conforme" MTFL_RECORD_DUMP,
    /* 93 */ "Ecriture physique de l'enregistrement '%s' dans le metafichier '%s'",
    /* 94 */
    "Positionnement physique impossible sur l'enregistrement RTY\ndans le metafichier '%s'",
    /* 95 */ "Construction d'un bloc de type non conforme",
    /* 96 */ "Destruction d'un bloc non construit",
    /* 97 */
    "Destruction du bloc de type '%s' et d'identificateur '%s'\nExtraction du champ numero %lu du "
    "bloc impossible",
    /* 98 */
    "Destruction du bloc de type '%s' et d'identificateur '%s'\nDestruction du champ numero %lu du "
    "bloc impossible",
    /* 99 */ "Acces au type d'un bloc non construit",
    /* 100 */ "Acces a l'identificateur d'un bloc non construit",
    /* 101 */ "Acces au nombre de champs d'un bloc non construit",
    /* 102 */ "Acces a la position physique d'un bloc non construit",
    /* 103 */ "Acces a un champ d'un bloc non construit",
    /* 104 */
    "Acces au champ de rang '%lu' du bloc de type '%s'\net d'identificateur '%s'\nLe bloc ne "
    "comporte que '%lu' champs",
    /* 105 */
    "Acces au champ de rang '%lu' du bloc de type '%s'\net d'identificateur '%s'\nExtraction du "
    "champ impossible",
    /* 106 */ "Assignation de l'identificateur d'un bloc non construit",
    /* 107 */ "Assignation de l'identificateur '%s' non conforme a un bloc",
    /* 108 */ "Assignation d'un champ a un bloc non construit",
    /* 109 */
    "Assignation du champ '%s' au bloc de type %s\net d'identificateur '%s'\nEmpilage du champ "
    "impossible sur la pile des champs du bloc",
    /* 110 */ "Decoupage du champ '%s' en enregistrements\nConstruction de l'enregistrement TEX",
    /* 111 */ "Decoupage du champ '%s' en enregistrements\nEmpilage de l'enregistrement TEX",
    /* 112 */
    "Decoupage du champ '%s' en enregistrements\nConstruction de l'enregistrement principal '%s'",
    /* 113 */ "Decoupage du champ '%s' en enregistrements\nConstruction d'un enregistrement NEX",
    /* 114 */ "Decoupage du champ '%s' en enregistrements\nEmpilage de l'enregistrement '%s'",
    /* 115 */
    "Reconstruction d'un champ a partir d'enregistrements\nAcces au premier enregistrement",
    /* 116 */
    "Reconstruction d'un champ a partir d'enregistrements\nJeu de caracteres '%s' non conforme "
    "dans l'enregistrement TEX",
    /* 117 */
    "Reconstruction d'un champ a partir d'enregistrements\nAcces a l'enregistrement suivant "
    "l'enregistrement TEX",
    /* 118 */ "Reconstruction du champ '%s' a partir d'enregistrements\nConstruction du champ '%s'",
    /* 119 */
    "Reconstruction du champ '%s' a partir d'enregistrements\nAssignation de la nature '%c' au "
    "champ",
    /* 120 */
    "Reconstruction du champ '%s' a partir d'enregistrements\nAssignation du format '%c' au champ",
    /* 121 */
    "Reconstruction du champ '%s' a partir d'enregistrements\nAssignation du jeu de caracteres "
    "'%s' au champ",
    /* 122 */
    "Reconstruction du champ '%s' a partir d'enregistrements\nAcces a un enregistrement NEX",
    /* 123 */
    "Reconstruction du champ '%s' a partir d'enregistrements\nAssignation de la valeur '%s' au "
    "champ",
    /* 124 */ "Acces au jeu de caracteres du metafichier de rang '%lu' non construit",
    /* 125 */
    "Assignation d'un jeu de caracteres au metafichier de rang '%lu'\nMetafichier non construit",
    /* 126 */ "Assignation d'un jeu de caracteres non conforme au metafichier '%s'",
    /* 127 */
    "Assignation d'un jeu de caracteres au metafichier '%s'\nMise a jour impossible de la pile des "
    "metafichiers",
    /* 128 */ "Construction d'un champ de nom '%s' non conforme",
    /* 129 */ "Destruction d'un champ non construit",
    /* 130 */ "Acces au nom d'un champ non construit",
    /* 131 */ "",
    /* 132 */ "Acces au format d'un champ non construit",
    /* 133 */ "Acces au jeu de caracteres d'un champ non construit",
    /* 134 */ "Acces au jeu de caracteres du champ '%s' de format '%c' non texte",
    /* 135 */ "Acces a la valeur d'un champ non construit",
    /* 136 */ "Assignation de la nature d'un champ non construit",
    /* 137 */ "Reassignation de la nature '%c' du champ '%s' de nature '%c'",
    /* 138 */ "Assignation d'une nature '%c' non conforme au champ '%s'",
    /* 139 */ "Assignation du format d'un champ non construit",
    /* 140 */ "Reassignation du format '%c' au champ '%s' de format '%c'",
    /* 141 */ "Assignation d'un format '%c' non conforme au champ '%s'",
    /* 142 */ "Assignation de la valeur d'un champ non construit",
    /* 143 */ "Reassignation de la valeur '%s'\nau champ '%s' de valeur '%s'",
    /* 144 */ "Assignation de la valeur '%s'\nnon conforme au format '%c' du champ '%s'",
    /* 145 */
    "Assignation de la valeur '%s'\nnon conforme au jeu de caracteres '%s' du champ texte '%s'",
    /* 146 */ "Assignation de la valeur '%s'\nau champ '%s' de format '%c' non conforme",
    /* 147 */ "Assignation d'un jeu de caracteres a un champ non construit",
    /* 148 */ "Assignation du jeu de caracteres '%s' au champ '%s'\napres assignation de sa valeur",
    /* 149 */ "Assignation d'un jeu de caracteres non conforme au champ '%s'",
    /* 150 */ "Construction d'un enregistrement de nom '%s' non comforme",
    /* 151 */ "Verification d'une valeur de type A\nValeur '%s' non conforme a l'alphabet",
    /* 152 */ "",
    /* 153 */ "",
    /* 154 */ "",
    /* 155 */ "",
    /* 156 */ "",
    /* 157 */ "",
    /* 158 */ "",
    /* 159 */ "",
    /* 160 */ "",
    /* 161 */ "Verification de la valeur de l'enregistrement BOM\nValeur '%s' non conforme",
    /* 162 */ "Verification de la valeur d'un enregistrement CSE\nJeu de caractere '%s' inconnu",
    /* 163 */ "Verification de la valeur d'un enregistrement TEX\nJeu de caractere '%s' inconnu",
    /* 164 */ "",
    /* 165 */ "",
    /* 166 */ "",
    /* 167 */ "",
};

unsigned MtflHeaderRank() { return state.headerRank; }

void MtflSetHeaderRank(unsigned rank) { state.headerRank = rank; }

void MtflClearFirstError() { state.firstError.clear(); }

std::string MtflTakeFirstError() {
  std::string text;
  text.swap(state.firstError);
  return text;
}

void MtflError(int number, ...) {
  std::va_list args;
  va_start(args, number);
  Report(FeivFatal, number, args);
  va_end(args);
}

void MtflWarning(int number, ...) {
  std::va_list args;
  va_start(args, number);
  Report(FeivWarning, number, args);
  va_end(args);
}

std::string MtflQuote(const char* value, std::size_t length) {
  if (value == nullptr) return std::string();
  if (length <= QuoteLimit) return std::string(value, length);
  return std::string(value, QuoteLimit) + "...";
}
