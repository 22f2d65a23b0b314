// FEIV's own messages, reported under header 1 with the number index + 1.
#include "edigeo/feiv.h"

const char* const FeivMessageTable[] = {
    "Initialisation de la gestion des erreurs FEIV non effectuee.",
    "Initialisation de l'entete de messages d'erreurs FEIV echouee.",
    "Rang d'entete de messages d'erreurs FEIV inconnu.",
    "Type d'affichage non compatible avec la gestion des erreurs FEIV.",
    "Type de gestionnaire non compatible avec la gestion des erreurs FEIV.",
    "Type d'erreur non compatible avec la gestion des erreurs FEIV.",
    "Entete de message d'erreurs FEIV trop longue.",
};

const int FeivMessageCount = sizeof FeivMessageTable / sizeof FeivMessageTable[0];
