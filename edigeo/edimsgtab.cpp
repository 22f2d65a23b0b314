// The "XXX_EDI" message table of the exchange builder (exchange, lot and every subset), sorted
// by number. Each text is the operation, a line break and the reason; the field layer's
// messages 1206 to 1223 live beside the field layer.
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
    {262, "Creation du sous-ensemble QAL\nEchange non cree"},
    {263, "Creation du sous-ensemble QAL '%s' du lot '%s'\nNom du sous-ensemble non conforme"},
    {264,
     "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
     "Identificateur '%s' du sous-ensemble non conforme"},
    {265, "Creation du sous-ensemble QAL '%s' du lot '%s'\nJeu de caracteres non conforme"},
    {266, "Creation du sous-ensemble QAL '%s' du lot '%s'\nNom de lot non conforme"},
    {267,
     "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
     "Impossible de construire le metafichier '%s'"},
    {268,
     "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
     "Initialisation du jeu de caracteres du metafichier '%s' impossible"},
    {269,
     "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
     "Ouverture impossible du metafichier '%s'"},
    {270, "Insertion d'un sous-ensemble QAL dans le lot\nEchange non cree"},
    {271, "Insertion d'un sous-ensemble QAL dans le lot\nDescripteur de lot non construit"},
    {272, "Insertion d'un sous-ensemble QAL dans le lot\nSous-ensemble deja assigne au lot"},
    {273, "Insertion d'un sous-ensemble QAL dans le lot\nSous-ensemble non construit"},
    {274, "Insertion d'un sous-ensemble QAL dans le lot\nImpossible de fermer le metafichier"},
    {275, "Insertion d'un sous-ensemble QAL dans le lot\nImpossible de detruire le metafichier"},
    {276,
     "Insertion d'un sous-ensemble QAL dans le lot\n"
     "Impossible de detruire physiquement le metafichier vide"},
    {277, "Construction d'un descripteur QLI\nEchange non cree"},
    {278, "Construction d'un descripteur QLI\nIdentificateur '%s' non conforme"},
    {279, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\nEchange non cree"},
    {280, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\nSous-ensemble non construit"},
    {281, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\nDescripteur non construit"},
    {282,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible d'extraire le jeu de caracteres du metafichier"},
    {283,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible de construire le bloc QLI"},
    {284,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible d'assigner l'identificateur '%s' au bloc QLI"},
    {285,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible de construire le champ SOU du bloc QLI"},
    {286,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible de construire le champ COL du bloc QLI"},
    {287,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible de construire le champ TRA du bloc QLI"},
    {288,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible de construire le champ HIS du bloc QLI"},
    {289,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible de construire le champ COC du bloc QLI"},
    {291,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible de construire le champ COP de rang '%lu'"},
    {292,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible d'ecrire le bloc QLI"},
    {293,
     "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
     "Impossible de detruire le bloc QLI"},
    {294, "Assignation de valeurs au descripteur QLI\nEchange non cree"},
    {295, "Assignation de valeurs au descripteur QLI\nDescripteur non construit"},
    {296,
     "Assignation de valeurs au descripteur QLI\n"
     "Identificateur du producteur et de la source deja renseigne"},
    {297, "Assignation de valeurs au descripteur QLI\nNature de la collecte deja renseignee"},
    {298, "Assignation de valeurs au descripteur QLI\nNature de la transformation deja renseignee"},
    {299, "Assignation de valeurs au descripteur QLI\nHistorique deja renseigne"},
    {300,
     "Assignation de valeurs au descripteur QLI\n"
     "Jeu de caracteres pour l'identificateur du producteur\net de la source non conforme"},
    {301,
     "Assignation de valeurs au descripteur QLI\n"
     "Jeu de caracteres pour la nature de la collecte non conforme"},
    {302,
     "Assignation de valeurs au descripteur QLI\n"
     "Jeu de caracteres pour la nature de la transformation non conforme"},
    {303,
     "Assignation de valeurs au descripteur QLI\n"
     "Jeu de caracteres pour l'historique non conforme"},
    {304, "Assignation d'une reference a un element du MCD au descripteur QLI\nEchange non cree"},
    {305,
     "Assignation d'une reference a un element du MCD au descripteur QLI\n"
     "Descripteur non construit"},
    {306,
     "Assignation d'une reference a un element du MCD au descripteur QLI\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {307,
     "Assignation d'une reference a un element du MCD au descripteur QLI\n"
     "Identificateur '%s' du descripteur du sous-ensemble non conforme"},
    {308,
     "Assignation d'une reference a un element du MCD au descripteur QLI\n"
     "Type du descripteur non conforme"},
    {309,
     "Assignation d'une reference a un element du MCD au descripteur QLI\n"
     "Identificateur '%s' du descripteur non conforme"},
    {310,
     "Assignation d'une reference a un element du MCD au descripteur QLI\n"
     "Empilage impossible de la reference dans la pile"},
    {311, "Construction d'un descripteur QUP\nEchange non cree"},
    {312, "Construction d'un descripteur QUP\nIdentificateur '%s' non conforme"},
    {313, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\nEchange non cree"},
    {314, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\nSous-ensemble non construit"},
    {315, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\nDescripteur non construit"},
    {316,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Perennite de mise a jour non definie"},
    {317,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le bloc QUP"},
    {318,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible d'assigner l'identificateur '%s' au bloc QUP"},
    {319,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le champ ODA du bloc QUP"},
    {320,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le champ UTY du bloc QUP"},
    {321,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le champ ULO du bloc QUP"},
    {322,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le champ UDA du bloc QUP"},
    {323,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le champ RAT du bloc QUP"},
    {324,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le champ EDA du bloc QUP"},
    {325,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le champ COC du bloc QUP"},
    {327,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de construire le champ COP de rang '%lu'"},
    {328,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible d'ecrire le bloc QUP"},
    {329,
     "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
     "Impossible de detruire le bloc QUP"},
    {330, "Assignation des valeurs au descripteur QUP\nEchange non cree"},
    {331, "Assignation des valeurs au descripteur QUP\nDescripteur non construit"},
    {332, "Assignation des valeurs au descripteur QUP\nDate d'observation deja renseignee"},
    {333, "Assignation des valeurs au descripteur QUP\nPerennite de mise a jour deja renseignee"},
    {334, "Assignation des valeurs au descripteur QUP\nDate de mise a jour deja renseignee"},
    {335, "Assignation des valeurs au descripteur QUP\nTaux de changement annuel deja renseigne"},
    {336, "Assignation des valeurs au descripteur QUP\nDate de fin de validite deja renseignee"},
    {337, "Assignation des valeurs au descripteur QUP\nDate d'observation '%s' non conforme"},
    {338, "Assignation des valeurs au descripteur QUP\nType de mise a jour non conforme"},
    {339, "Assignation des valeurs au descripteur QUP\nPerennite de mise a jour non conforme"},
    {340, "Assignation des valeurs au descripteur QUP\nDate de mise a jour '%s' non conforme"},
    {341, "Assignation des valeurs au descripteur QUP\nTaux de mise a jour '%lf' non conforme"},
    {342, "Assignation des valeurs au descripteur QUP\nDate de fin de validite '%s' non conforme"},
    {343, "Assignation d'une reference a un element du MCD au descripteur QUP\nEchange non cree"},
    {344,
     "Assignation d'une reference a un element du MCD au descripteur QUP\n"
     "Descripteur non construit"},
    {345,
     "Assignation d'une reference a un element du MCD au descripteur QUP\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {346,
     "Assignation d'une reference a un element du MCD au descripteur QUP\n"
     "Identificateur '%s' du descripteur du sous-ensemble non conforme"},
    {347,
     "Assignation d'une reference a un element du MCD au descripteur QUP\n"
     "Type du descripteur non conforme"},
    {348,
     "Assignation d'une reference a un element du MCD au descripteur QUP\n"
     "Identificateur '%s' du descripteur non conforme"},
    {349,
     "Assignation d'une reference a un element du MCD au descripteur QUP\n"
     "Empilage impossible de la reference dans la pile"},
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
    {768,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le bloc OBJ de rang '%lu'"},
    {769,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'assigner l'identificateur '%s'\nau bloc OBJ de rang '%lu'"},
    {770,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ DIP du bloc OBJ de rang '%lu'"},
    {771,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ KND du bloc OBJ de rang '%lu'"},
    {772,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AAC du bloc OBJ de rang '%lu'"},
    {774,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AAP de rang '%lu'\ndu bloc OBJ de rang '%lu'"},
    {775,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ QAC du bloc OBJ de rang '%lu'"},
    {777,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ QAP de rang '%lu'\ndu bloc OBJ de rang '%lu'"},
    {778,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'ecrire le bloc OBJ de rang '%lu'"},
    {779,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de detruire le bloc OBJ de rang '%lu'"},
    {781,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le bloc PGE de rang '%lu'"},
    {782,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'assigner l'identificateur '%s'\nau bloc PGE de rang '%lu'"},
    {783,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ KND du bloc PGE de rang '%lu'"},
    {784,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AAC du bloc PGE de rang '%lu'"},
    {786,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AAP de rang '%lu'\ndu bloc PGE de rang '%lu'"},
    {787,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ QAC du bloc PGE de rang '%lu'"},
    {789,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ QAP de rang '%lu'\ndu bloc PGE de rang '%lu'"},
    {790,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'ecrire le bloc PGE de rang '%lu'"},
    {791,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de detruire le bloc PGE de rang '%lu'"},
    {793,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le bloc ATT de rang '%lu'"},
    {794,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'assigner l'identificateur '%s'\nau bloc ATT de rang '%lu'"},
    {795,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ DIP du bloc ATT de rang '%lu'"},
    {796,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ CAN du bloc ATT de rang '%lu'"},
    {797,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ CAD du bloc ATT de rang '%lu'"},
    {798,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ CAE du bloc ATT de rang '%lu'"},
    {799,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ UNI du bloc ATT de rang '%lu'"},
    {800,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AV1 du bloc ATT de rang '%lu'"},
    {801,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AV2 du bloc ATT de rang '%lu'"},
    {802,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'ecrire le bloc ATT de rang '%lu'"},
    {803,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de detruire le bloc ATT de rang '%lu'"},
    {805,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le bloc ASS de rang '%lu'"},
    {806,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'assigner l'identificateur '%s'\nau bloc ASS de rang '%lu'"},
    {807,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ DIP du bloc ASS de rang '%lu'"},
    {808,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ CA1 du bloc ASS de rang '%lu'"},
    {809,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ CA2 du bloc ASS de rang '%lu'"},
    {810,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ SCC du bloc ASS de rang '%lu'"},
    {812,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ SCP de rang '%lu'\ndu bloc ASS de rang '%lu'"},
    {813,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ OCC de rang '%lu'\ndu bloc ASS de rang '%lu'"},
    {814,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AAC du bloc ASS de rang '%lu'"},
    {816,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AAP de rang '%lu'\ndu bloc ASS de rang '%lu'"},
    {817,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ QAC du bloc ASS de rang '%lu'"},
    {819,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ QAP de rang '%lu'\ndu bloc ASS de rang '%lu'"},
    {820,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'ecrire le bloc ASS de rang '%lu'"},
    {821,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de detruire le bloc ASS de rang '%lu'"},
    {823,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le bloc REL de rang '%lu'"},
    {824,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'assigner l'identificateur '%s'\nau bloc REL de rang '%lu'"},
    {825,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ KND du bloc REL de rang '%lu'"},
    {826,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ CA1 du bloc REL de rang '%lu'"},
    {827,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ CA2 du bloc REL de rang '%lu'"},
    {828,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ SCC du bloc REL de rang '%lu'"},
    {830,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ SCP de rang '%lu'\ndu bloc REL de rang '%lu'"},
    {831,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ OCC de rang '%lu'\ndu bloc REL de rang '%lu'"},
    {832,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AAC du bloc REL de rang '%lu'"},
    {834,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ AAP de rang '%lu'\ndu bloc REL de rang '%lu'"},
    {835,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ QAC du bloc REL de rang '%lu'"},
    {837,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de construire le champ QAP de rang '%lu'\ndu bloc REL de rang '%lu'"},
    {838,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible d'ecrire le bloc REL de rang '%lu'"},
    {839,
     "Insertion du sous-ensemble SCD dans le lot\n"
     "Impossible de detruire le bloc REL de rang '%lu'"},
    {840, "Insertion du sous-ensemble SCD dans le lot\nImpossible de fermer le metafichier"},
    {841, "Insertion du sous-ensemble SCD dans le lot\nImpossible de detruire le metafichier"},
    {842, "Construction d'un descripteur OBJ\nEchange non cree"},
    {843, "Construction d'un descripteur OBJ\nIdentificateur '%s' non conforme"},
    {844, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\nEchange non cree"},
    {845, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\nSous-ensemble non construit"},
    {846, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\nDescripteur non construit"},
    {847,
     "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
     "Reference de la nomenclature non renseignee"},
    {848,
     "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
     "Nature de l'objet non renseignee"},
    {849,
     "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
     "Empilage impossible du descripteur dans le sous-ensemble"},
    {850, "Assignation des valeurs au descripteur OBJ\nEchange non cree"},
    {851, "Assignation des valeurs au descripteur OBJ\nDescripteur non construit"},
    {852, "Assignation des valeurs au descripteur OBJ\nReference d'objet deja renseignee"},
    {853, "Assignation des valeurs au descripteur OBJ\nNature deja renseignee"},
    {854,
     "Assignation des valeurs au descripteur OBJ\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {855,
     "Assignation des valeurs au descripteur OBJ\n"
     "Identificateur '%s' de descripteur de sous-ensemble non conforme"},
    {856, "Assignation des valeurs au descripteur OBJ\nType du descripteur non conforme"},
    {857,
     "Assignation des valeurs au descripteur OBJ\n"
     "Identificateur '%s' du descripteur non conforme"},
    {858, "Assignation des valeurs au descripteur OBJ\nNature non conforme"},
    {859, "Assignation d'une reference d'attribut au descripteur OBJ\nEchange non cree"},
    {860, "Assignation d'une reference d'attribut au descripteur OBJ\nDescripteur non construit"},
    {861,
     "Assignation d'une reference d'attribut au descripteur OBJ\n"
     "Identificateur '%s' du lot non conforme"},
    {862,
     "Assignation d'une reference d'attribut au descripteur OBJ\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {863,
     "Assignation d'une reference d'attribut au descripteur OBJ\n"
     "Type du descripteur non conforme"},
    {864,
     "Assignation d'une reference d'attribut au descripteur OBJ\n"
     "Identificateur '%s' du descripteur non conforme"},
    {865,
     "Assignation d'une reference d'attribut au descripteur OBJ\n"
     "Empilage impossible de la reference dans le descripteur"},
    {866, "Assignation d'une reference de qualite au descripteur OBJ\nEchange non cree"},
    {867, "Assignation d'une reference de qualite au descripteur OBJ\nDescripteur non construit"},
    {868,
     "Assignation d'une reference de qualite au descripteur OBJ\n"
     "Identificateur '%s' du lot non conforme"},
    {869,
     "Assignation d'une reference de qualite au descripteur OBJ\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {870,
     "Assignation d'une reference de qualite au descripteur OBJ\n"
     "Type du descripteur non conforme"},
    {871,
     "Assignation d'une reference de qualite au descripteur OBJ\n"
     "Identificateur '%s' du descripteur non conforme"},
    {872,
     "Assignation d'une reference de qualite au descripteur OBJ\n"
     "Empilage impossible de la reference dans le descripteur"},
    {873, "Construction d'un descripteur PGE\nEchange non cree"},
    {874, "Construction d'un descripteur PGE\nIdentificateur '%s' non conforme"},
    {875, "Assignation d'un descripteur PGE au sous-ensemble SCD\nEchange non cree"},
    {876, "Assignation d'un descripteur PGE au sous-ensemble SCD\nSous-ensemble non construit"},
    {877, "Assignation d'un descripteur PGE au sous-ensemble SCD\nDescripteur non construit"},
    {878,
     "Assignation d'un descripteur PGE au sous-ensemble SCD\n"
     "Nature de la primitive non renseignee"},
    {879,
     "Assignation d'un descripteur PGE au sous-ensemble SCD\n"
     "Empilage impossible du descripteur dans le sous-ensemble"},
    {880, "Assignation de la nature d'une primitive au descripteur PGE\nEchange non cree"},
    {881, "Assignation de la nature d'une primitive au descripteur PGE\nDescripteur non construit"},
    {882,
     "Assignation de la nature d'une primitive au descripteur PGE\n"
     "Nature de primitive deja renseignee"},
    {883, "Assignation de la nature d'une primitive au descripteur PGE\nNature non conforme"},
    {898, "Construction d'un descripteur ATT\nEchange non cree"},
    {899, "Construction d'un descripteur ATT\nIdentificateur '%s' non conforme"},
    {900, "Construction d'un descripteur ATT\nFormat d'attribut '%c' non conforme"},
    {901, "Assignation d'un descripteur ATT au sous-ensemble SCD\nEchange non cree"},
    {902, "Assignation d'un descripteur ATT au sous-ensemble SCD\nSous-ensemble non construit"},
    {903, "Assignation d'un descripteur ATT au sous-ensemble SCD\nDescripteur non construit"},
    {904,
     "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
     "Type de l'attribut non renseigne"},
    {905,
     "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
     "Reference de la nomenclature non renseignee"},
    {906,
     "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
     "Nombre maximun de caracteres non renseigne"},
    {907,
     "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
     "Nombre maximun de chiffres apres le signe decimal non renseigne"},
    {908,
     "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
     "Nombre de chiffres de l'exposant non renseigne"},
    {909,
     "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
     "Empilage impossible du descripteur dans le sous-ensemble"},
    {910, "Assignation des valeurs au descripteur ATT\nEchange non cree"},
    {911, "Assignation des valeurs au descripteur ATT\nDescripteur non construit"},
    {912, "Assignation des valeurs au descripteur ATT\nReference d'attribut deja renseignee"},
    {913, "Assignation des valeurs au descripteur ATT\nNombre maximum de chiffres deja renseigne"},
    {914,
     "Assignation des valeurs au descripteur ATT\n"
     "Nombre maximum de chiffres le signe decimal deja renseigne"},
    {915,
     "Assignation des valeurs au descripteur ATT\n"
     "Nombre maximum de chiffres de l'exposant deja renseigne"},
    {916,
     "Assignation des valeurs au descripteur ATT\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {917,
     "Assignation des valeurs au descripteur ATT\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {918, "Assignation des valeurs au descripteur ATT\nType du descripteur non conforme"},
    {919,
     "Assignation des valeurs au descripteur ATT\n"
     "Identificateur '%s' du descripteur non conforme"},
    {920,
     "Assignation des valeurs au descripteur ATT\n"
     "Nombre maximum de chiffres '%lu' non conforme"},
    {921,
     "Assignation des valeurs au descripteur ATT\n"
     "Nombre maximum de chiffres '%lu' incompatible avec le nombre maximum\n"
     "de chiffres '%lu' apres le signe decimal"},
    {922,
     "Assignation des valeurs au descripteur ATT\n"
     "Nombre maximum de chiffres '%lu' de l'exposant non conforme"},
    {923,
     "Assignation des valeurs au descripteur ATT\n"
     "Nombre maximum de chiffres '%lu' incompatible avec le nombre maximum\n"
     "de chiffres '%lu' de l'exposant"},
    {985, "Construction d'un descripteur ASS\nEchange non cree"},
    {986, "Construction d'un descripteur ASS\nIdentificateur '%s' non conforme"},
    {987, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\nEchange non cree"},
    {988, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\nSous-ensemble non construit"},
    {989, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\nDescripteur non construit"},
    {990,
     "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
     "Reference de la nomenclature non renseignee"},
    {991,
     "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
     "Cardinatlite minimale non renseignee"},
    {992,
     "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
     "Cardinalite maximale non renseignee"},
    {993,
     "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
     "Empilage impossible du descripteur dans le sous-ensemble"},
    {994, "Assignation des valeurs du descripteur ASS\nEchange non cree"},
    {995, "Assignation des valeurs du descripteur ASS\nDescripteur non construit"},
    {996,
     "Assignation des valeurs du descripteur ASS\n"
     "Reference de la nomenclature deja renseignee"},
    {997, "Assignation des valeurs du descripteur ASS\nCardinalite minimale deja renseignee"},
    {998, "Assignation des valeurs du descripteur ASS\nCardinalite maximale deja renseignee"},
    {999,
     "Assignation des valeurs du descripteur ASS\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1000,
     "Assignation des valeurs du descripteur ASS\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1001, "Assignation des valeurs du descripteur ASS\nType du descripteur non conforme"},
    {1002,
     "Assignation des valeurs du descripteur ASS\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1003, "Assignation d'une reference d'objet au descripteur ASS\nEchange non cree"},
    {1004, "Assignation d'une reference d'objet au descripteur ASS\nDescripteur non construit"},
    {1005,
     "Assignation d'une reference d'objet au descripteur ASS\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1006,
     "Assignation d'une reference d'objet au descripteur ASS\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1007,
     "Assignation d'une reference d'objet au descripteur ASS\n"
     "Type du descripteur non conforme"},
    {1008,
     "Assignation d'une reference d'objet au descripteur ASS\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1009,
     "Assignation d'une reference d'objet au descripteur ASS\n"
     "Empilage impossible de la reference dans le descripteur"},
    {1010, "Assignation d'une reference d'attribut au descripteur ASS\nEchange non cree"},
    {1011, "Assignation d'une reference d'attribut au descripteur ASS\nDescripteur non construit"},
    {1012,
     "Assignation d'une reference d'attribut au descripteur ASS\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1013,
     "Assignation d'une reference d'attribut au descripteur ASS\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1014,
     "Assignation d'une reference d'attribut au descripteur ASS\n"
     "Type du descripteur non conforme"},
    {1015,
     "Assignation d'une reference d'attribut au descripteur ASS\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1016,
     "Assignation d'une reference d'attribut au descripteur ASS\n"
     "Empilage impossible de la reference dans le descripteur"},
    {1017, "Assignation d'une reference de qualite au descripteur ASS\nEchange non cree"},
    {1018, "Assignation d'une reference de qualite au descripteur ASS\nDescripteur non construit"},
    {1019,
     "Assignation d'une reference de qualite au descripteur ASS\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1020,
     "Assignation d'une reference de qualite au descripteur ASS\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1021,
     "Assignation d'une reference de qualite au descripteur ASS\n"
     "Type du descripteur non conforme"},
    {1022,
     "Assignation d'une reference de qualite au descripteur ASS\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1023,
     "Assignation d'une reference de qualite au descripteur ASS\n"
     "Empilage impossible de la reference dans le descripteur"},
    {1024, "Construction d'un descripteur REL\nEchange non construit"},
    {1025, "Construction d'un descripteur REL\nIdentificateur '%s' non conforme"},
    {1026, "Insertion d'un descripteur REL dans le sous-ensemble SCD\nEchange non cree"},
    {1027, "Insertion d'un descripteur REL dans le sous-ensemble SCD\nSous-ensemble non construit"},
    {1028, "Insertion d'un descripteur REL dans le sous-ensemble SCD\nDescripteur non construit"},
    {1029,
     "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
     "Nature de relation non renseignee"},
    {1030,
     "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
     "Cardinalite minimale non renseignee"},
    {1031,
     "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
     "Cardinalite maximale non renseignee"},
    {1032,
     "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
     "Empilage impossible du descripteur dans le sous-ensemble"},
    {1033, "Assignation des valeurs au descripteur REL\nEchange non cree"},
    {1034, "Assignation des valeurs au descripteur REL\nDescripteur non construit"},
    {1035, "Assignation des valeurs au descripteur REL\nNature deja renseignee"},
    {1036, "Assignation des valeurs au descripteur REL\nCardinalite minimale deja renseignee"},
    {1037, "Assignation des valeurs au descripteur REL\nCardinalite maximale deja renseignee"},
    {1038, "Assignation des valeurs au descripteur REL\nNature non conforme"},
    {1039, "Assignation d'une reference d'objet au descripteur REL\nEchange non cree"},
    {1040, "Assignation d'une reference d'objet au descripteur REL\nDescripteur non construit"},
    {1041,
     "Assignation d'une reference d'objet au descripteur REL\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1042,
     "Assignation d'une reference d'objet au descripteur REL\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1043,
     "Assignation d'une reference d'objet au descripteur REL\n"
     "Type du descripteur non conforme"},
    {1044,
     "Assignation d'une reference d'objet au descripteur REL\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1045,
     "Assignation d'une reference d'objet au descripteur REL\n"
     "Empilage impossible de la reference dans le descripteur"},
    {1046, "Assignation d'une reference d'attribut au descripteur REL\nEchange non cree"},
    {1047, "Assignation d'une reference d'attribut au descripteur REL\nDescripteur non construit"},
    {1048,
     "Assignation d'une reference d'attribut au descripteur REL\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1049,
     "Assignation d'une reference d'attribut au descripteur REL\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1050,
     "Assignation d'une reference d'attribut au descripteur REL\n"
     "Type du descripteur non conforme"},
    {1051,
     "Assignation d'une reference d'attribut au descripteur REL\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1052,
     "Assignation d'une reference d'attribut au descripteur REL\n"
     "Empilage impossible de la reference dans le descripteur"},
    {1053, "Assignation d'une reference de qualite au descripteur REL\nEchange non cree"},
    {1054, "Assignation d'une reference de qualite au descripteur REL\nDescripteur non construit"},
    {1055,
     "Assignation d'une reference de qualite au descripteur REL\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1056,
     "Assignation d'une reference de qualite au descripteur REL\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1057,
     "Assignation d'une reference de qualite au descripteur REL\n"
     "Type du descripteur non conforme"},
    {1058,
     "Assignation d'une reference de qualite au descripteur REL\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1059,
     "Assignation d'une reference de qualite au descripteur REL\n"
     "Empilage impossible de la reference dans le descripteur"},
    {1060, "Creation d'un sous-ensemble VEC\nEchange non cree"},
    {1061, "Creation du sous-ensemble VEC '%s'\nNom du sous-ensemble non conforme"},
    {1062, "Creation du sous-ensemble VEC '%s'\nIdentificateur '%s' du sous-ensemble non conforme"},
    {1063, "Creation du sous-ensemble VEC '%s'\nJeu de caracteres non conforme"},
    {1064, "Creation du sous-ensemble VEC '%s'\nNom '%s' du lot non conforme"},
    {1065, "Creation du sous-ensemble VEC '%s'\nDimension des coordonnees non conforme"},
    {1066, "Creation du sous-ensemble VEC '%s'\nConstruction impossible du metafichier '%s'"},
    {1067,
     "Creation du sous-ensemble VEC '%s'\n"
     "Assignation impossible du jeu de caracteres du metafichier '%s'"},
    {1068, "Creation du sous-ensemble VEC '%s'\nOuverture impossible du metafichier '%s'"},
    {1069, "Insertion du sous-ensemble VEC dans le lot\nEchange non cree"},
    {1070, "Insertion du sous-ensemble VEC dans le lot\nDescripteur de lot non construit"},
    {1072, "Insertion du sous-ensemble VEC dans le lot\nSous-ensemble non construit"},
    {1073, "Insertion du sous-ensemble VEC dans le lot\nSous-ensemble vide"},
    {1074, "Insertion du sous-ensemble VEC dans le lot\nImpossible de fermer le metafichier"},
    {1075, "Insertion du sous-ensemble VEC dans le lot\nImpossible de detruire le metafichier"},
    {1076, "Construction d'un descripteur VEC\nEchange non cree"},
    {1077, "Construction d'un descripteur VEC\nIdentificateur '%s' non conforme"},
    {1078, "Construction d'un descripteur VEC\nType d'element non conforme"},
    {1079, "Assignation d'un descripteur d'element au sous-ensemble VEC\nEchange non cree"},
    {1080,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Sous-ensemble non construit"},
    {1081,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Descripteur non construit"},
    {1082,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Reference au SCD non renseignee"},
    {1083, "Assignation d'un descripteur PNO au sous-ensemble VEC\nType de noeud non renseigne"},
    {1084,
     "Assignation d'un descripteur PNO au sous-ensemble VEC\n"
     "Coordonnees du noeud non renseignees"},
    {1085,
     "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
     "Nombre de points de l'arc insuffisant"},
    {1086,
     "Assignation d'un descripteur LNK au sous-ensemble VEC\n"
     "Nombre de liens entre objets insuffisant"},
    {1087,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Acces impossible au jeu de caracteres du metafichier"},
    {1088,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible de construire le bloc"},
    {1089,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible d'assigner l'identificateur '%s' au bloc"},
    {1090,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible de construire le champ SCP"},
    {1091,
     "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
     "Impossible de construire le champ CM1"},
    {1092,
     "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
     "Impossible de construire le champ CM2"},
    {1093,
     "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
     "Impossible de construire le champ TYP"},
    {1094,
     "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
     "Impossible de construire le champ PTC"},
    {1096,
     "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
     "Impossible de construire le champ COR de rang '%lu'"},
    {1097,
     "Assignation d'un descripteur PNO au sous-ensemble VEC\n"
     "Impossible de construire le champ TYP"},
    {1099,
     "Assignation d'un descripteur PNO au sous-ensemble VEC\n"
     "Impossible de construire le champ COR"},
    {1100,
     "Assignation d'un descripteur PFE au sous-ensemble VEC\n"
     "Impossible de construire le champ CM1"},
    {1101,
     "Assignation d'un descripteur PFE au sous-ensemble VEC\n"
     "Impossible de construire le champ CM2"},
    {1102,
     "Assignation d'un descripteur FEA au sous-ensemble VEC\n"
     "Impossible de construire le champ CM1"},
    {1103,
     "Assignation d'un descripteur FEA au sous-ensemble VEC\n"
     "Impossible de construire le champ CM2"},
    {1104,
     "Assignation d'un descripteur FEA au sous-ensemble VEC\n"
     "Impossible de construire le champ REF"},
    {1105,
     "Assignation d'un descripteur LNK au sous-ensemble VEC\n"
     "Impossible de construire le champ FTC"},
    {1107,
     "Assignation d'un descripteur LNK au sous-ensemble VEC\n"
     "Impossible de construire le champ FTP de rang '%lu'"},
    {1108,
     "Assignation d'un descripteur LNK au sous-ensemble VEC\n"
     "Impossible de construire le champ SNS de rang '%lu'"},
    {1109,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible de construire le champ ATC"},
    {1111,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible de construire le champ ATP de rang '%lu'"},
    {1112,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible de construire le champ ATV de type '%c' de rang '%lu'"},
    {1113,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible de construire le champ QAC"},
    {1115,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible de construire le champ QAP de rang '%lu'"},
    {1116,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible d'ecrire le bloc"},
    {1117,
     "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
     "Impossible de detruire le bloc"},
    {1118, "Assignation de la reference au SCD au descripteur d'element\nEchange non cree"},
    {1119,
     "Assignation de la reference au SCD au descripteur d'element\n"
     "Descripteur non construit"},
    {1120,
     "Assignation de la reference au SCD au descripteur d'element\n"
     "Reference au SCD deja renseignee"},
    {1121,
     "Assignation de la reference au SCD au descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1122,
     "Assignation de la reference au SCD au descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1123,
     "Assignation de la reference au SCD au descripteur d'element\n"
     "Type du descripteur non conforme"},
    {1124,
     "Assignation de la reference au SCD au descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1125, "Assignation du type d'un noeud au descripteur PNO\nEchange non cree"},
    {1126, "Assignation du type d'un noeud au descripteur PNO\nDescripteur non construit"},
    {1127, "Assignation du type d'un noeud au descripteur PNO\nElement autre que noeud"},
    {1128, "Assignation du type d'un noeud au descripteur PNO\nType de noeud deja renseigne"},
    {1129, "Assignation du type d'un noeud au descripteur PNO\nType de noeud non conforme"},
    {1130, "Assignation d'un point au descripteur PNO ou PAR\nEchange non cree"},
    {1131, "Assignation d'un point au descripteur PNO ou PAR\nDescripteur non construit"},
    {1132,
     "Assignation d'un point au descripteur PNO ou PAR\n"
     "Coordonnees sur un element autre que noeud ou arc"},
    {1133, "Assignation d'un point au descripteur PNO ou PAR\nCoordonnees multiples sur un noeud"},
    {1134, "Assignation d'un point au descripteur PNO ou PAR\nEmpilage impossible du point"},
    {1135, "Assignation d'une composante de relation au descripteur LNK\nEchange non cree"},
    {1136,
     "Assignation d'une composante de relation au descripteur LNK\n"
     "Descripteur non construit"},
    {1137,
     "Assignation d'une composante de relation au descripteur LNK\n"
     "Operation interdite sur un element autre que lien"},
    {1138,
     "Assignation d'une composante de relation au descripteur LNK\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1139,
     "Assignation d'une composante de relation au descripteur LNK\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1140,
     "Assignation d'une composante de relation au descripteur LNK\n"
     "Type du descripteur non conforme"},
    {1141,
     "Assignation d'une composante de relation au descripteur LNK\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1142,
     "Assignation d'une composante de relation au descripteur LNK\n"
     "Sens de composition non conforme"},
    {1143,
     "Assignation d'une composante de relation au descripteur LNK\n"
     "Empilage impossible de la composante"},
    {1144, "Assignation d'un attribut de type A a un descripteur d'element\nEchange non cree"},
    {1145,
     "Assignation d'un attribut de type A a un descripteur d'element\n"
     "Descripteur non construit"},
    {1146,
     "Assignation d'un attribut de type A a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1147,
     "Assignation d'un attribut de type A a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1148,
     "Assignation d'un attribut de type A a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1149,
     "Assignation d'un attribut de type A a un descripteur d'element\n"
     "Valeur de l'attribut non conforme\nValeur : '%s'"},
    {1150,
     "Assignation d'un attribut de type A a un descripteur d'element\n"
     "Empilage impossible de l'attribut"},
    {1151, "Assignation d'un attribut de type D a un descripteur d'element\nEchange non cree"},
    {1152,
     "Assignation d'un attribut de type D a un descripteur d'element\n"
     "Descripteur non construit"},
    {1153,
     "Assignation d'un attribut de type D a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1154,
     "Assignation d'un attribut de type D a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1155,
     "Assignation d'un attribut de type D a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1156,
     "Assignation d'un attribut de type D a un descripteur d'element\n"
     "Valeur de l'attribut non conforme\nValeur : '%s'"},
    {1157,
     "Assignation d'un attribut de type D a un descripteur d'element\n"
     "Empilage impossible de l'attribut"},
    {1158, "Assignation d'un attribut de type E a un descripteur d'element\nEchange non cree"},
    {1159,
     "Assignation d'un attribut de type E a un descripteur d'element\n"
     "Descripteur non construit"},
    {1160,
     "Assignation d'un attribut de type E a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1161,
     "Assignation d'un attribut de type E a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1162,
     "Assignation d'un attribut de type E a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1163,
     "Assignation d'un attribut de type E a un descripteur d'element\n"
     "Empilage impossible de l'attribut"},
    {1164, "Assignation d'un attribut de type I a un descripteur d'element\nEchange non cree"},
    {1165,
     "Assignation d'un attribut de type I a un descripteur d'element\n"
     "Descripteur non construit"},
    {1166,
     "Assignation d'un attribut de type I a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1167,
     "Assignation d'un attribut de type I a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1168,
     "Assignation d'un attribut de type I a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1169,
     "Assignation d'un attribut de type I a un descripteur d'element\n"
     "Empilage impossible de l'attribut"},
    {1170, "Assignation d'un attribut de type N a un descripteur d'element\nEchange non cree"},
    {1171,
     "Assignation d'un attribut de type N a un descripteur d'element\n"
     "Descripteur non construit"},
    {1172,
     "Assignation d'un attribut de type N a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1173,
     "Assignation d'un attribut de type N a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1174,
     "Assignation d'un attribut de type N a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1175,
     "Assignation d'un attribut de type N a un descripteur d'element\n"
     "Empilage impossible de l'attribut"},
    {1176, "Assignation d'un attribut de type P a un descripteur d'element\nEchange non cree"},
    {1177,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Descripteur non construit"},
    {1178,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1179,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1180,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1181,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme\npour la valeur"},
    {1182,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme\npour la valeur"},
    {1183,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Type du descripteur non conforme\npour la valeur"},
    {1184,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme\npour la valeur"},
    {1185,
     "Assignation d'un attribut de type P a un descripteur d'element\n"
     "Empilage impossible de l'attribut"},
    {1186, "Assignation d'un attribut de type R a un descripteur d'element\nEchange non cree"},
    {1187,
     "Assignation d'un attribut de type R a un descripteur d'element\n"
     "Descripteur non construit"},
    {1188,
     "Assignation d'un attribut de type R a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1189,
     "Assignation d'un attribut de type R a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1190,
     "Assignation d'un attribut de type R a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1191,
     "Assignation d'un attribut de type R a un descripteur d'element\n"
     "Empilage impossible de l'attribut"},
    {1192, "Assignation d'un attribut de type T a un descripteur d'element\nEchange non cree"},
    {1193,
     "Assignation d'un attribut de type T a un descripteur d'element\n"
     "Descripteur non construit"},
    {1194,
     "Assignation d'un attribut de type T a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1195,
     "Assignation d'un attribut de type T a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1196,
     "Assignation d'un attribut de type T a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1197,
     "Assignation d'un attribut de type T a un descripteur d'element\n"
     "Jeu de caracteres pour la valeur de l'attribut non conforme"},
    {1198,
     "Assignation d'un attribut de type T a un descripteur d'element\n"
     "Empilage impossible de l'attribut"},
    {1199, "Assignation d'une reference de qualite a un descripteur d'element\nEchange non cree"},
    {1200,
     "Assignation d'une reference de qualite a un descripteur d'element\n"
     "Descripteur non construit"},
    {1201,
     "Assignation d'une reference de qualite a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de lot non conforme"},
    {1202,
     "Assignation d'une reference de qualite a un descripteur d'element\n"
     "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1203,
     "Assignation d'une reference de qualite a un descripteur d'element\n"
     "Type du descripteur non conforme"},
    {1204,
     "Assignation d'une reference de qualite a un descripteur d'element\n"
     "Identificateur '%s' du descripteur non conforme"},
    {1205,
     "Assignation d'une reference de qualite a un descripteur d'element\n"
     "Empilage impossible de la reference"},
};

const std::size_t EdiMessageCount = sizeof EdiMessageTable / sizeof EdiMessageTable[0];
