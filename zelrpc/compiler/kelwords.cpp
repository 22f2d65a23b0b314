// KEL keyword texts, French and English.
#include "zelrpc/compiler/kelwords.h"

namespace {

const KelWords kFrench = {
    "Quand (Non Defini? [%s]) [\n",
    "Donner [%s] ",
    "DeclarerStructure (\n",
    "DeclarerStructure (\n  [svcobj], TypeEntier",
    "Donner [%s%s] ",
    "AllouerTable TypeFonction %d\n",
    "\nCopier (%s%s : %d)\n",
    "  Fonction [(this) var val]\n",
    "Fonction [ ",
    "Fonction [ mode_remanent ",
    "\n  Quand (Statut == 1) [\n  ",
    "  TantQue (Non FinDeFlot? ",
    "\n      SuivantDe [",
    "\n  Donner [val] _SvcReadNext this 0 ",
    "\n  Quand (FinDeFlot? val) [ FinDeFlot ]",
    "\n  Resultat val",
    "\n  Resultat _SvcReadTable this ",
    "\n  Resultat _SvcRead this ",
    "DeclarerTable ",
    "\", TypeAdresse",
    "Donner [proxy_%s] ",
    "TypeCaractere",
    "TypeEntier",
    "TypeReel",
    "TypeAdresse",
};

const KelWords kEnglish = {
    "When (Not Defined? [%s]) [\n",
    "Set [%s] ",
    "DeclareStructure (\n",
    "DeclareStructure (\n  [svcobj], TypeInteger",
    "Set [%s%s] ",
    "AllocateArray TypeFunction %d\n",
    "\nCopy (%s%s : %d)\n",
    "  Function [(this) var val]\n",
    "Function [ ",
    "Function [ mode_iterator ",
    "\n  When (Status == 1) [\n  ",
    "  While (Not EndOfStream? ",
    "\n      Next [",
    "\n  Set [val] _SvcReadNext this 0 ",
    "\n  When (EndOfStream? val) [ EndOfStream ]",
    "\n  Return val",
    "\n  Return _SvcReadTable this ",
    "\n  Return _SvcRead this ",
    "DeclareArray ",
    "\", TypeAddress",
    "Set [proxy_%s] ",
    "TypeCharacter",
    "TypeInteger",
    "TypeReal",
    "TypeAddress",
};

}  // namespace

const KelWords& KelWordsFor(bool english) { return english ? kEnglish : kFrench; }
