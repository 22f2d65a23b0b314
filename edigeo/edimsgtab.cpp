// The "XXX_EDI" message table of the exchange builder, sorted by number. Each text is the
// operation, a line break and the reason; the field layer's messages 1206 to 1223 live beside
// the field layer.
#include "edigeo/edimsg.h"

const EdiMessage EdiMessageTable[] = {
    {1, "Construction de l'echange EDIGeO '%s'\nEchange deja cree"},
    {2, "Construction de l'echange EDIGeO '%s'\nInstallation impossible du gestionnaire d'erreurs"},
    {3, "Construction de l'echange EDIGeO '%s'\nNom de l'echange non conforme"},
    {4, "Construction de l'echange EDIGeO '%s'\nIdentificateur '%s' non conforme"},
    {5, "Construction de l'echange EDIGeO '%s'\nJeu de caracteres non conforme"},
    {6, "Construction de l'echange EDIGeO '%s'\nConstruction du metafichier '%s' impossible"},
    {7,
     "Construction de l'echange EDIGeO '%s'\n"
     "Assignation du jeu de caracteres du metafichier '%s' impossible"},
    {8, "Fermeture de l'echange EDIGeO\nEchange non cree"},
    {9, "Fermeture de l'echange EDIGeO\nDescripteur GTS non construit"},
    {10, "Fermeture de l'echange EDIGeO\nAuteur non renseigne"},
    {11, "Fermeture de l'echange EDIGeO\nDestinataire non renseigne"},
    {12, "Fermeture de l'echange EDIGeO\nNom de transmission non renseigne"},
    {13, "Fermeture de l'echange EDIGeO\nAucun lot cree dans l'echange"},
    {14, "Fermeture de l'echange EDIGeO\nImpossible d'ouvrir le metafichier"},
    {15, "Fermeture de l'echange EDIGeO\nImpossible d'acceder au jeu de caracteres du metafichier"},
    {16, "Fermeture de l'echange EDIGeO\nImpossible de construire le bloc GTS"},
    {17, "Fermeture de l'echange EDIGeO\nImpossible d'assigner l'identificateur '%s' au bloc GTS"},
    {18, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ AUT du bloc GTS"},
    {19, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ ADR du bloc GTS"},
    {20, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ LOC du bloc GTS"},
    {21, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ VOC du bloc GTS"},
    {24, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ SEC du bloc GTS"},
    {25, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ RDI du bloc GTS"},
    {26, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ VER du bloc GTS"},
    {27, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ VDA du bloc GTS"},
    {28, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ TRL du bloc GTS"},
    {29, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ EDN du bloc GTS"},
    {30, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ TDA du bloc GTS"},
    {31, "Fermeture de l'echange EDIGeO\nImpossible de construire le champ INF du bloc GTS"},
    {32, "Fermeture de l'echange EDIGeO\nImpossible d'ecrire le bloc GTS"},
    {33, "Fermeture de l'echange EDIGeO\nImpossible de detruire le bloc GTS"},
    {35, "Fermeture de l'echange EDIGeO\nImpossible de construire le bloc GTL de rang '%lu'"},
    {36,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible d'assigner l'identificateur '%s' au bloc GTL de rang '%lu'"},
    {37,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ LON du bloc GTL de rang '%lu'"},
    {38,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ INF du bloc GTL de rang '%lu'"},
    {39,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ GNN du bloc GTL de rang '%lu'"},
    {40,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ GNI du bloc GTL de rang '%lu'"},
    {41,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ GON du bloc GTL de rang '%lu'"},
    {42,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ GOI du bloc GTL de rang '%lu'"},
    {43,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ QAN du bloc GTL de rang '%lu'"},
    {44,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ QAI du bloc GTL de rang '%lu'"},
    {45,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ DIN du bloc GTL de rang '%lu'"},
    {46,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ DII du bloc GTL de rang '%lu'"},
    {47,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ SCN du bloc GTL de rang '%lu'"},
    {48,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ SCI du bloc GTL de rang '%lu'"},
    {49,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ GDC du bloc GTL de rang '%lu'"},
    {50,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ GDN du bloc GTL de rang '%lu'"},
    {51,
     "Fermeture de l'echange EDIGeO\n"
     "Impossible de construire le champ GDI du bloc GTL de rang '%lu'"},
    {52, "Fermeture de l'echange EDIGeO\nImpossible d'ecrire le bloc GTL de rang '%lu'"},
    {53, "Fermeture de l'echange EDIGeO\nImpossible de detruire le bloc GTL de rang '%lu'"},
    {54, "Fermeture de l'echange EDIGeO\nImpossible de fermer le metafichier"},
    {55, "Fermeture de l'echange EDIGeO\nImpossible de detruire le metafichier"},
    {56, "Assignation de l'auteur a l'echange EDIGeO\nEchange non cree"},
    {57, "Assignation de l'auteur a l'echange EDIGeO\nDescripteur GTS non construit"},
    {58, "Assignation de l'auteur a l'echange EDIGeO\nAuteur deja renseigne"},
    {59, "Assignation de l'auteur a l'echange EDIGeO\nJeu de caracteres non conforme"},
    {60, "Assignation du destinataire a l'echange EDIGeO\nEchange non cree"},
    {61, "Assignation du destinataire a l'echange EDIGeO\nDescripteur GTS non construit"},
    {62, "Assignation du destinataire a l'echange EDIGeO\nDestinataire deja renseigne"},
    {63, "Assignation du destinataire a l'echange EDIGeO\nJeu de caracteres non conforme"},
    {76, "Assignation du nom de transmission a l'echange EDIGeO\nEchange non cree"},
    {77, "Assignation du nom de transmission a l'echange EDIGeO\nDescripteur GTS non construit"},
    {78,
     "Assignation du nom de transmission a l'echange EDIGeO\n"
     "Nom de la transmission deja renseigne"},
    {79, "Assignation du nom de transmission a l'echange EDIGeO\nJeu de caracteres non conforme"},
    {80, "Assignation de l'information generale a l'echange EDIGeO\nEchange non cree"},
    {81, "Assignation de l'information generale a l'echange EDIGeO\nDescripteur GTS non construit"},
    {82,
     "Assignation de l'information generale a l'echange EDIGeO\n"
     "Jeu de caracteres non conforme"},
    {83, "Construction d'un lot EDIGeO\nEchange non cree"},
    {84, "Construction d'un lot EDIGeO '%s'\nNom non conforme"},
    {85, "Construction d'un lot EDIGeO '%s'\nIdentificateur '%s' non conforme"},
    {86, "Insertion d'un lot dans l'echange EDIGeO\nEchange non cree"},
    {87, "Insertion d'un lot dans l'echange EDIGeO\nDescripteur GTS non construit"},
    {88, "Insertion d'un lot dans l'echange EDIGeO\nSous-ensemble GEN non construit"},
    {89, "Insertion d'un lot dans l'echange EDIGeO\nSous-ensemble GEO non construit"},
    {90, "Insertion d'un lot dans l'echange EDIGeO\nSous-ensemble DIC non construit"},
    {91, "Insertion d'un lot dans l'echange EDIGeO\nSous-ensemble SCD non construit"},
    {93, "Insertion d'un lot dans l'echange EDIGeO\nImpossible d'empiler le lot dans l'echange"},
    {98, "Creation du sous-ensemble GEO\nEchange non cree"},
    {99, "Creation du sous-ensemble GEO '%s' du lot '%s'\nNom non conforme"},
    {100, "Creation du sous-ensemble GEO '%s' du lot '%s'\nIdentificateur '%s' non conforme"},
    {101, "Creation du sous-ensemble GEO '%s' du lot '%s'\nJeu de caracteres non conforme"},
    {102, "Creation du sous-ensemble GEO '%s' du lot '%s'\nNom de lot non conforme"},
    {103,
     "Creation du sous-ensemble GEO '%s' du lot '%s'\n"
     "Construction du metafichier '%s' impossible"},
    {104,
     "Creation du sous-ensemble GEO '%s' du lot '%s'\n"
     "Initialisation du jeu de caracteres du metafichier '%s' impossible"},
    {105, "Insertion du sous-ensemble GEO dans le lot\nEchange non cree"},
    {106, "Insertion du sous-ensemble GEO dans le lot\nDescripteur de lot non construit"},
    {107, "Insertion du sous-ensemble GEO dans le lot\nSous-ensemble GEO deja assigne au lot"},
    {108, "Insertion du sous-ensemble GEO dans le lot\nSous-ensemble GEO non construit"},
    {109, "Insertion du sous-ensemble GEO dans le lot\nDescripteur GEO non renseigne"},
    {110, "Insertion du sous-ensemble GEO dans le lot\nImpossible d'ouvrir le metafichier"},
    {111,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible d'acceder au jeu de caracteres du metafichier"},
    {112, "Insertion du sous-ensemble GEO dans le lot\nImpossible de construire le bloc GEO"},
    {113,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible d'assigner l'identificateur '%s' au bloc GEO"},
    {114,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ RET du bloc GEO"},
    {115,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ REN du bloc GEO"},
    {116,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ REL du bloc GEO"},
    {117,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ DIM du bloc GEO"},
    {118,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ ALS du bloc GEO"},
    {119,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ ALT du bloc GEO"},
    {120,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ ALN du bloc GEO"},
    {121,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ ALL du bloc GEO"},
    {122,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ UNH du bloc GEO"},
    {123,
     "Insertion du sous-ensemble GEO dans le lot\n"
     "Impossible de construire le champ UNV du bloc GEO"},
    {124, "Insertion du sous-ensemble GEO dans le lot\nImpossible d'ecrire le bloc GEO"},
    {125, "Insertion du sous-ensemble GEO dans le lot\nImpossible de detruire le bloc GEO"},
    {140, "Insertion du sous-ensemble GEO dans le lot\nImpossible de fermer le metafichier"},
    {141, "Insertion du sous-ensemble GEO dans le lot\nImpossible de detruire le metafichier"},
    {142, "Construction d'un descripteur GEO\nEchange non cree"},
    {143, "Construction d'un descripteur GEO\nIdentificateur '%s' non conforme"},
    {144, "Assignation du descripteur GEO au sous-ensemble GEO\nEchange non cree"},
    {145, "Assignation du descripteur GEO au sous-ensemble GEO\nSous-ensemble non construit"},
    {146,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Descripteur deja assigne au sous-ensemble"},
    {147, "Assignation du descripteur GEO au sous-ensemble GEO\nDescripteur non construit"},
    {148,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Type de reference de coordonnees non defini"},
    {149,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Code de reference de coordonnees non defini"},
    {150,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Dimension des coordonnees non definie"},
    {151,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Utilisation d'un systeme d'altitude non definie"},
    {152,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Type de systeme d'altitude non defini"},
    {153,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Code de systeme d'altitude non defini"},
    {154,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Unite de mesure des coordonnees planimetriques non definie"},
    {155,
     "Assignation du descripteur GEO au sous-ensemble GEO\n"
     "Unite de mesure des coordonnees altimetriques non definie"},
    {156, "Assignation du type de reference de coordonnees au descripteur GEO\nEchange non cree"},
    {157,
     "Assignation du type de reference de coordonnees au descripteur GEO\n"
     "Descripteur non construit"},
    {158,
     "Assignation du type de reference de coordonnees au descripteur GEO\n"
     "Type de la reference deja renseigne"},
    {159,
     "Assignation du type de reference de coordonnees au descripteur GEO\n"
     "Dimension des coordonnees deja renseignee"},
    {160,
     "Assignation du type de reference de coordonnees au descripteur GEO\n"
     "Utilisation d'un systeme d'altitude deja renseignee"},
    {161,
     "Assignation du type de reference de coordonnees au descripteur GEO\n"
     "Type de la reference de coordonnees non conforme"},
    {162,
     "Assignation du type de reference de coordonnees au descripteur GEO\n"
     "Dimension des coordonnees non conforme"},
    {163,
     "Assignation du type de reference de coordonnees au descripteur GEO\n"
     "Utilisation d'un systeme d'altitude non conforme"},
    {164, "Assignation du code du systeme de reference au descripteur GEO\nEchange non cree"},
    {165,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Descripteur non construit"},
    {166,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Type de reference de coordonnees non renseigne"},
    {167,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Dimension des coordonnees non renseignee"},
    {168,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Utilisation d'un systeme d'altitude non renseignee"},
    {169,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Code de la reference de coordonnees deja renseigne"},
    {170,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Unite de mesure des coordonnees planimetriques deja renseignee"},
    {171,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Code du systeme de reference non conforme"},
    {172,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Unite de mesure des coordonnees planimetriques non conforme"},
    {173,
     "Assignation du code du systeme de reference au descripteur GEO\n"
     "Jeu de caracteres de l'unite de mesure des coordonnees planimetriques\nnon conforme"},
    {174, "Assignation du code du systeme altimetrique au descripteur GEO\nEchange non cree"},
    {175,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Descripteur non construit"},
    {176,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Type de reference de coordonnees non renseigne"},
    {177,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Dimension des coordonnees non renseignee"},
    {178,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Utilisation d'un systeme d'altitude non renseignee"},
    {179,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Code altimetrique interdit sans utilisation d'un systeme d'altitude"},
    {180,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Type de systeme d'altitude deja renseigne"},
    {181,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Code de systeme d'altitude deja renseigne"},
    {182,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Unite de mesure des coordonnees altimetrique deja renseignee"},
    {183,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Type de systeme de reference non conforme"},
    {184,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Code de systeme de reference non conforme"},
    {185,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Unite de mesure des coordonnees altimetriques non conforme"},
    {186,
     "Assignation du code du systeme altimetrique au descripteur GEO\n"
     "Jeu de caracteres de l'unite de mesure des coordonnees altimetriques\nnon conforme"},
    {202, "Creation du sous-ensemble GEN\nEchange non cree"},
    {203, "Creation du sous-ensemble GEN '%s' du lot '%s'\nNom du sous-ensemble non conforme"},
    {204,
     "Creation du sous-ensemble GEN '%s' du lot '%s'\n"
     "Identificateur '%s' du sous-ensemble non conforme"},
    {205, "Creation du sous-ensemble GEN '%s' du lot '%s'\nJeu de caracteres non conforme"},
    {206, "Creation du sous-ensemble GEN '%s' du lot '%s'\nNom du lot non conforme"},
    {207,
     "Creation du sous-ensemble GEN '%s' du lot '%s'\n"
     "Construction du metafichier '%s' impossible"},
    {208,
     "Creation du sous-ensemble GEN '%s' du lot '%s'\n"
     "Assignation du jeu de caracteres impossible au metafichier '%s'"},
    {209, "Insertion du sous-ensemble GEN dans le lot\nEchange non cree"},
    {210, "Insertion du sous-ensemble GEN dans le lot\nDescripteur GTL non construit"},
    {211, "Insertion du sous-ensemble GEN dans le lot\nSous-ensemble GEN deja assigne au lot"},
    {212, "Insertion du sous-ensemble GEN dans le lot\nSous-ensemble GEO non construit"},
    {213, "Insertion du sous-ensemble GEN dans le lot\nSous-ensemble GEN non construit"},
    {215, "Insertion du sous-ensemble GEN dans le lot\nDescripteur DEG non renseigne"},
    {216, "Insertion du sous-ensemble GEN dans le lot\nImpossible d'ouvrir le metafichier"},
    {217,
     "Insertion du sous-ensemble GEN dans le lot\n"
     "Impossible d'acceder au jeu de caracteres du metafichier"},
    {218, "Insertion du sous-ensemble GEN dans le lot\nImpossible de construire le bloc DEG"},
    {219,
     "Insertion du sous-ensemble GEN dans le lot\n"
     "Impossible d'assigner l'identificateur '%s' au bloc DEG"},
    {220,
     "Insertion du sous-ensemble GEN dans le lot\n"
     "Impossible de construire le champ CM1 du bloc DEG"},
    {221,
     "Insertion du sous-ensemble GEN dans le lot\n"
     "Impossible de construire le champ CM2 du bloc DEG"},
    {222, "Insertion du sous-ensemble GEN dans le lot\nImpossible d'ecrire le bloc DEG"},
    {223, "Insertion du sous-ensemble GEN dans le lot\nImpossible de detruire le bloc DEG"},
    {224, "Insertion du sous-ensemble GEN dans le lot\nImpossible de construire le bloc GSE"},
    {225,
     "Insertion du sous-ensemble GEN dans le lot\n"
     "Impossible d'assigner l'identificateur '%s' au bloc GSE"},
    {226,
     "Insertion du sous-ensemble GEN dans le lot\n"
     "Impossible de construire le champ INF du bloc GSE"},
    {227,
     "Insertion du sous-ensemble GEN dans le lot\n"
     "Impossible de construire le champ STR du bloc GSE"},
    {228,
     "Insertion du sous-ensemble GEN dans le lot\n"
     "Impossible de construire le champ REG du bloc GSE"},
    {229, "Insertion du sous-ensemble GEN dans le lot\nImpossible d'ecrire le bloc GSE"},
    {230, "Insertion du sous-ensemble GEN dans le lot\nImpossible de detruire le bloc GSE"},
    {231, "Insertion du sous-ensemble GEN dans le lot\nImpossible de fermer le metafichier"},
    {232, "Insertion du sous-ensemble GEN dans le lot\nImpossible de detruire le metafichier"},
    {233, "Creation du descripteur DEG\nEchange non cree"},
    {234, "Creation du descripteur DEG\nIdentificateur '%s' non conforme"},
    {235, "Assignation du descripteur DEG au sous-ensemble GEN\nEchange non cree"},
    {236, "Assignation du descripteur DEG au sous-ensemble GEN\nSous-ensemble non construit"},
    {237,
     "Assignation du descripteur DEG au sous-ensemble GEN\n"
     "Descripteur deja assigne au sous-ensemble"},
    {238, "Assignation du descripteur DEG au sous-ensemble GEN\nDescripteur non construit"},
    {239, "Assignation du descripteur DEG au sous-ensemble GEN\nEtendue minimale non definie"},
    {240, "Assignation du descripteur DEG au sous-ensemble GEN\nEtendue maximale non definie"},
    {241, "Assignation des coordonnees minimales au descripteur DEG\nEchange non cree"},
    {242, "Assignation des coordonnees minimales au descripteur DEG\nDescripteur non construit"},
    {243,
     "Assignation des coordonnees minimales au descripteur DEG\n"
     "Coordonnees minimales deja assignees"},
    {244, "Assignation des coordonnees maximales au descripteur DEG\nEchange non cree"},
    {245, "Assignation des coordonnees maximales au descripteur DEG\nDescripteur non construit"},
    {246,
     "Assignation des coordonnees maximales au descripteur DEG\n"
     "Coordonnees maximales deja assignees"},
    {247, "Creation du descripteur GSE\nEchange non cree"},
    {248, "Creation du descripteur GSE\nIdentificateur '%s' non conforme"},
    {249, "Assignation du descripteur GSE au sous-ensemble GEN\nEchange non cree"},
    {250, "Assignation du descripteur GSE au sous-ensemble GEN\nSous-ensemble non construit"},
    {251,
     "Assignation du descripteur GSE au sous-ensemble GEN\n"
     "Empilage impossible du descripteur dans le sous-ensemble"},
    {252, "Assignation du descripteur GSE au sous-ensemble GEN\nDescripteur non construit"},
    {253,
     "Assignation du descripteur GSE au sous-ensemble GEN\n"
     "Structure du sous-ensemble non definie"},
    {258,
     "Assignation de la structure du sous-ensemble geographique au descripteur GSE\n"
     "Echange non cree"},
    {259,
     "Assignation de la structure du sous-ensemble geographique au descripteur GSE\n"
     "Descripteur non construit"},
    {260,
     "Assignation de la structure du sous-ensemble geographique au descripteur GSE\n"
     "Structure deja renseignee"},
    {261,
     "Assignation de la structure du sous-ensemble geographique au descripteur GSE\n"
     "Structure du sous-ensemble non conforme"},
    {632, "Creation du sous-ensemble DIC\nEchange non cree"},
    {633, "Creation du sous-ensemble DIC '%s'\nNom du sous-ensemble non conforme"},
    {634, "Creation du sous-ensemble DIC '%s'\nIdentificateur '%s' non conforme"},
    {635, "Creation du sous-ensemble DIC '%s'\nJeu de caracteres non conforme"},
    {636, "Creation du sous-ensemble DIC '%s'\nNom de lot '%s' non conforme"},
    {637, "Creation du sous-ensemble DIC '%s'\nConstruction impossible du metafichier '%s'"},
    {638,
     "Creation du sous-ensemble DIC '%s'\n"
     "Initialisation impossible du jeu de caracteres du metafichier '%s'"},
    {639, "Insertion du sous-ensemble DIC dans le lot\nEchange non cree"},
    {640, "Insertion du sous-ensemble DIC dans le lot\nDescripteur de lot non construit"},
    {641, "Insertion du sous-ensemble DIC dans le lot\nSous-ensemble DIC deja assigne au lot"},
    {642, "Insertion du sous-ensemble DIC dans le lot\nSous-ensemble DIC non construit"},
    {643, "Insertion du sous-ensemble DIC dans le lot\nImpossible d'ouvrir le metafichier"},
    {644, "Insertion du sous-ensemble DIC dans le lot\nExtraction impossible du jeu de caracteres"},
    {646,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le bloc DID de rang '%lu'"},
    {647,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible d'assigner l'identificateur '%s'\nau bloc DID de rang '%lu'"},
    {648,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ LAB du bloc DID de rang '%lu'"},
    {649,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ DEF du bloc DID de rang '%lu'"},
    {650,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ ORI du bloc DID de rang '%lu'"},
    {651,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible d'ecrire le bloc DID de rang '%lu'"},
    {652,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de detruire le bloc DID de rang '%lu'"},
    {654,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le bloc DIA de rang '%lu'"},
    {655,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible d'assigner l'identificateur '%s'\nau bloc DIA de rang '%lu'"},
    {656,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ LAB du bloc DIA de rang '%lu'"},
    {657,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ DEF du bloc DIA de rang '%lu'"},
    {658,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ ORI du bloc DIA de rang '%lu'"},
    {659,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ CAT du bloc DIA de rang '%lu'"},
    {660,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ TYP du bloc DIA de rang '%lu'"},
    {661,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ UNI du bloc DIA de rang '%lu'"},
    {662,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ AVC du bloc DIA de rang '%lu'"},
    {664,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ AVL de rang '%lu'\ndu bloc DIA de rang '%lu'"},
    {665,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ AVD de rang '%lu'\ndu bloc DIA de rang '%lu'"},
    {666,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible d'ecrire le bloc DIA de rang '%lu'"},
    {667,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de detruire le bloc DIA de rang '%lu'"},
    {669,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le bloc DIR de rang '%lu'"},
    {670,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible d'assigner l'identificateur '%s'\nau bloc DIR de rang '%lu'"},
    {671,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ LAB du bloc DIR de rang '%lu'"},
    {672,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ DEF du bloc DIR de rang '%lu'"},
    {673,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ ORI du bloc DIR de rang '%lu'"},
    {674,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de construire le champ CAT du bloc DIR de rang '%lu'"},
    {675,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible d'ecrire le bloc DIR de rang '%lu'"},
    {676,
     "Insertion du sous-ensemble DIC dans le lot\n"
     "Impossible de detruire le bloc DIR de rang '%lu'"},
    {677, "Insertion du sous-ensemble DIC dans le lot\nImpossible de fermer le metafichier"},
    {678, "Insertion du sous-ensemble DIC dans le lot\nImpossible de detruire le metafichier"},
    {679, "Construction d'un descripteur DID\nEchange non cree"},
    {680, "Construction d'un descripteur DID\nIdentificateur '%s' non conforme"},
    {681, "Assignation d'un descripteur DID au sous-ensemble DIC\nEchange non cree"},
    {682, "Assignation d'un descripteur DID au sous-ensemble DIC\nSous-ensemble non construit"},
    {683, "Assignation d'un descripteur DID au sous-ensemble DIC\nDescripteur non construit"},
    {684, "Assignation d'un descripteur DID au sous-ensemble DIC\nCode d'objet non renseigne"},
    {686,
     "Assignation d'un descripteur DID au sous-ensemble DIC\n"
     "Insertion impossible du descripteur DID dans le sous-ensemble DIC"},
    {687, "Assignation des valeurs au descripteur DID\nEchange non cree"},
    {688, "Assignation des valeurs au descripteur DID\nDescripteur non construit"},
    {689, "Assignation des valeurs au descripteur DID\nCode d'objet deja renseigne"},
    {690, "Assignation des valeurs au descripteur DID\nDefinition d'objet deja renseignee"},
    {691,
     "Assignation des valeurs au descripteur DID\n"
     "Source de definition d'objet deja renseignee"},
    {692, "Assignation des valeurs au descripteur DID\nCode d'objet '%s' non conforme"},
    {693,
     "Assignation des valeurs au descripteur DID\n"
     "Jeu de caracteres pour la definition d'objet non conforme"},
    {694,
     "Assignation des valeurs au descripteur DID\n"
     "Jeu de caracteres pour la source de la definition d'objet non conforme"},
    {695, "Construction d'un descripteur DIA\nEchange non cree"},
    {696, "Construction d'un descripteur DIA\nIdentificateur '%s' non conforme"},
    {697, "Assignation d'un descripteur DIA au sous-ensemble DIC\nEchange non cree"},
    {698, "Assignation d'un descripteur DIA au sous-ensemble DIC\nSous-ensemble non construit"},
    {699, "Assignation d'un descripteur DIA au sous-ensemble DIC\nDescripteur non construit"},
    {700, "Assignation d'un descripteur DIA au sous-ensemble DIC\nCode d'attribut non renseigne"},
    {701,
     "Assignation d'un descripteur DIA au sous-ensemble DIC\n"
     "Categorie d'attribut non renseignee"},
    {702, "Assignation d'un descripteur DIA au sous-ensemble DIC\nFormat d'attribut non renseigne"},
    {704,
     "Assignation d'un descripteur DIA au sous-ensemble DIC\n"
     "Insertion impossible du descripteur DIA dans le sous-ensemble DIC"},
    {705, "Assignation des valeurs au descripteur DIA\nEchange non cree"},
    {706, "Assignation des valeurs au descripteur DIA\nDescripteur non construit"},
    {707, "Assignation des valeurs au descripteur DIA\nCode d'attribut deja renseigne"},
    {708, "Assignation des valeurs au descripteur DIA\nDefinition d'attribut deja renseignee"},
    {709,
     "Assignation des valeurs au descripteur DIA\n"
     "Source de definition d'attribut deja renseignee"},
    {710, "Assignation des valeurs au descripteur DIA\nCategorie d'attribut deja renseignee"},
    {711, "Assignation des valeurs au descripteur DIA\nFormat d'attribut deja renseigne"},
    {712, "Assignation des valeurs au descripteur DIA\nCode d'attribut '%s' non conforme"},
    {713,
     "Assignation des valeurs au descripteur DIA\n"
     "Jeu de caracteres pour la definition d'attribut non conforme"},
    {714,
     "Assignation des valeurs au descripteur DIA\n"
     "Jeu de caracteres pour la source de la definition non conforme"},
    {715, "Assignation des valeurs au descripteur DIA\nCategorie d'attribut '%c' non conforme"},
    {716, "Assignation des valeurs au descripteur DIA\nFormat d'attribut '%c' non conforme"},
    {717, "Assignation de l'unite au descripteur DIA\nEchange non cree"},
    {718, "Assignation de l'unite au descripteur DIA\nDescripteur non construit"},
    {719, "Assignation de l'unite au descripteur DIA\nCode d'attribut non renseigne"},
    {720, "Assignation de l'unite au descripteur DIA\nCategorie d'attribut non renseignee"},
    {721, "Assignation de l'unite au descripteur DIA\nFormat d'attribut non renseigne"},
    {722, "Assignation de l'unite au descripteur DIA\nFormat d'attribut sans unite"},
    {723, "Assignation de l'unite au descripteur DIA\nUnite d'attribut deja renseignee"},
    {724, "Assignation de l'unite au descripteur DIA\nUnite d'attribut '%s' non conforme"},
    {725,
     "Assignation de l'unite au descripteur DIA\n"
     "Jeu de caracteres pour l'unite d'attribut non conforme"},
    {726, "Assignation d'une valeur pre-codee au descripteur DIA\nEchange non cree"},
    {727, "Assignation d'une valeur pre-codee au descripteur DIA\nDescripteur non construit"},
    {728, "Assignation d'une valeur pre-codee au descripteur DIA\nCode d'attribut non renseigne"},
    {729,
     "Assignation d'une valeur pre-codee au descripteur DIA\n"
     "Categorie d'attribut non renseignee"},
    {730, "Assignation d'une valeur pre-codee au descripteur DIA\nFormat d'attribut non renseigne"},
    {731,
     "Assignation d'une valeur pre-codee au descripteur DIA\n"
     "Format d'attribut sans valeur precodee"},
    {732,
     "Assignation d'une valeur pre-codee au descripteur DIA\n"
     "Code '%s' de valeur precodee non conforme"},
    {733,
     "Assignation d'une valeur pre-codee au descripteur DIA\n"
     "Jeu de caracteres pour la description de la valeur precodee non conforme"},
    {734,
     "Assignation d'une valeur pre-codee au descripteur DIA\n"
     "Insertion impossible de la valeur precodee dqns le descripteur DIA"},
    {735, "Construction d'un descripteur DIR\nEchange non cree"},
    {736, "Construction d'un descripteur DIR\nIdentificateur '%s' non conforme"},
    {737, "Assignation du descripteur DIR au sous-ensemble DIC\nEchange non cree"},
    {738, "Assignation du descripteur DIR au sous-ensemble DIC\nSous-ensemble non construit"},
    {739, "Assignation du descripteur DIR au sous-ensemble DIC\nDescripteur non construit"},
    {740, "Assignation du descripteur DIR au sous-ensemble DIC\nCode de relation non renseigne"},
    {741,
     "Assignation du descripteur DIR au sous-ensemble DIC\n"
     "Categorie de relation non renseignee"},
    {743,
     "Assignation du descripteur DIR au sous-ensemble DIC\n"
     "Insertion impossible du descripteur DIR dans le sous-ensemble DIC"},
    {744, "Assignation des valeurs au descripteur DIR\nEchange non cree"},
    {745, "Assignation des valeurs au descripteur DIR\nDescripteur non construit"},
    {746, "Assignation des valeurs au descripteur DIR\nCode de relation deja renseigne"},
    {747, "Assignation des valeurs au descripteur DIR\nDefinition de la relation deja renseignee"},
    {748,
     "Assignation des valeurs au descripteur DIR\n"
     "Source de definition de la relation deja renseignee"},
    {749, "Assignation des valeurs au descripteur DIR\nCategorie de relation deja renseignee"},
    {750, "Assignation des valeurs au descripteur DIR\nCode de relation '%s' non conforme"},
    {751,
     "Assignation des valeurs au descripteur DIR\n"
     "Jeu de caracteres de la definition de relation non conforme"},
    {752,
     "Assignation des valeurs au descripteur DIR\n"
     "Jeu de caracteres de la source de definition de la relation non conforme"},
    {753, "Assignation des valeurs au descripteur DIR\nCategorie de relation '%c' non conforme"},
    {754, "Creation du sous-ensemble SCD\nEchange non cree"},
    {755, "Creation du sous-ensemble SCD '%s'\nNom de sous-ensemble non conforme"},
    {756, "Creation du sous-ensemble SCD '%s'\nIdentificateur '%s' non conforme"},
    {757, "Creation du sous-ensemble SCD '%s'\nJeu de caracteres non conforme"},
    {758, "Creation du sous-ensemble SCD '%s'\nNom de lot '%s' non conforme"},
    {759, "Creation du sous-ensemble SCD '%s'\nConstruction impossible du metafichier '%s'"},
    {760,
     "Creation du sous-ensemble SCD '%s'\n"
     "Assignation impossible du jeu de caracteres au metafichier '%s'"},
    {761, "Insertion du sous-ensemble SCD dans le lot\nEchange non cree"},
    {762, "Insertion du sous-ensemble SCD dans le lot\nDescripteur de lot non construit"},
    {763, "Insertion du sous-ensemble SCD dans le lot\nSous-ensemble SCD deja assigne au lot"},
    {764, "Insertion du sous-ensemble SCD dans le lot\nSous-ensemble non construit"},
    {765, "Insertion du sous-ensemble SCD dans le lot\nImpossible d'ouvrir le metafichier"},
    {766, "Insertion du sous-ensemble SCD dans le lot\nAcces au jeu de caracteres impossible"},
    {840, "Insertion du sous-ensemble SCD dans le lot\nImpossible de fermer le metafichier"},
    {841, "Insertion du sous-ensemble SCD dans le lot\nImpossible de detruire le metafichier"},
};

const std::size_t EdiMessageCount = sizeof EdiMessageTable / sizeof EdiMessageTable[0];
