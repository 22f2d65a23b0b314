// Messages of the QAL subset and of its QLI and QUP descriptors, sorted by number.
#include "edigeo/edimsg.h"

const EdiMessage EdiQalMessageTable[] = {
    {262, "Creation du sous-ensemble QAL\n"
           "Echange non cree"},
    {263, "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
           "Nom du sous-ensemble non conforme"},
    {264, "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
           "Identificateur '%s' du sous-ensemble non conforme"},
    {265, "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
           "Jeu de caracteres non conforme"},
    {266, "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
           "Nom de lot non conforme"},
    {267, "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
           "Impossible de construire le metafichier '%s'"},
    {268, "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
           "Initialisation du jeu de caracteres du metafichier '%s' impossible"},
    {269, "Creation du sous-ensemble QAL '%s' du lot '%s'\n"
           "Ouverture impossible du metafichier '%s'"},
    {270, "Insertion d'un sous-ensemble QAL dans le lot\n"
           "Echange non cree"},
    {271, "Insertion d'un sous-ensemble QAL dans le lot\n"
           "Descripteur de lot non construit"},
    {272, "Insertion d'un sous-ensemble QAL dans le lot\n"
           "Sous-ensemble deja assigne au lot"},
    {273, "Insertion d'un sous-ensemble QAL dans le lot\n"
           "Sous-ensemble non construit"},
    {274, "Insertion d'un sous-ensemble QAL dans le lot\n"
           "Impossible de fermer le metafichier"},
    {275, "Insertion d'un sous-ensemble QAL dans le lot\n"
           "Impossible de detruire le metafichier"},
    {276, "Insertion d'un sous-ensemble QAL dans le lot\n"
           "Impossible de detruire physiquement le metafichier vide"},
    {277, "Construction d'un descripteur QLI\n"
           "Echange non cree"},
    {278, "Construction d'un descripteur QLI\n"
           "Identificateur '%s' non conforme"},
    {279, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Echange non cree"},
    {280, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Sous-ensemble non construit"},
    {281, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Descripteur non construit"},
    {282, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible d'extraire le jeu de caracteres du metafichier"},
    {283, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible de construire le bloc QLI"},
    {284, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible d'assigner l'identificateur '%s' au bloc QLI"},
    {285, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible de construire le champ SOU du bloc QLI"},
    {286, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible de construire le champ COL du bloc QLI"},
    {287, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible de construire le champ TRA du bloc QLI"},
    {288, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible de construire le champ HIS du bloc QLI"},
    {289, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible de construire le champ COC du bloc QLI"},
    {291, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible de construire le champ COP de rang '%lu'"},
    {292, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible d'ecrire le bloc QLI"},
    {293, "Insertion d'un descripteur QLI dans le sous-ensemble QAL\n"
           "Impossible de detruire le bloc QLI"},
    {294, "Assignation de valeurs au descripteur QLI\n"
           "Echange non cree"},
    {295, "Assignation de valeurs au descripteur QLI\n"
           "Descripteur non construit"},
    {296, "Assignation de valeurs au descripteur QLI\n"
           "Identificateur du producteur et de la source deja renseigne"},
    {297, "Assignation de valeurs au descripteur QLI\n"
           "Nature de la collecte deja renseignee"},
    {298, "Assignation de valeurs au descripteur QLI\n"
           "Nature de la transformation deja renseignee"},
    {299, "Assignation de valeurs au descripteur QLI\n"
           "Historique deja renseigne"},
    {300, "Assignation de valeurs au descripteur QLI\n"
           "Jeu de caracteres pour l'identificateur du producteur\net de la source non conforme"},
    {301, "Assignation de valeurs au descripteur QLI\n"
           "Jeu de caracteres pour la nature de la collecte non conforme"},
    {302, "Assignation de valeurs au descripteur QLI\n"
           "Jeu de caracteres pour la nature de la transformation non conforme"},
    {303, "Assignation de valeurs au descripteur QLI\n"
           "Jeu de caracteres pour l'historique non conforme"},
    {304, "Assignation d'une reference a un element du MCD au descripteur QLI\n"
           "Echange non cree"},
    {305, "Assignation d'une reference a un element du MCD au descripteur QLI\n"
           "Descripteur non construit"},
    {306, "Assignation d'une reference a un element du MCD au descripteur QLI\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {307, "Assignation d'une reference a un element du MCD au descripteur QLI\n"
           "Identificateur '%s' du descripteur du sous-ensemble non conforme"},
    {308, "Assignation d'une reference a un element du MCD au descripteur QLI\n"
           "Type du descripteur non conforme"},
    {309, "Assignation d'une reference a un element du MCD au descripteur QLI\n"
           "Identificateur '%s' du descripteur non conforme"},
    {310, "Assignation d'une reference a un element du MCD au descripteur QLI\n"
           "Empilage impossible de la reference dans la pile"},
    {311, "Construction d'un descripteur QUP\n"
           "Echange non cree"},
    {312, "Construction d'un descripteur QUP\n"
           "Identificateur '%s' non conforme"},
    {313, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Echange non cree"},
    {314, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Sous-ensemble non construit"},
    {315, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Descripteur non construit"},
    {316, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Perennite de mise a jour non definie"},
    {317, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le bloc QUP"},
    {318, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible d'assigner l'identificateur '%s' au bloc QUP"},
    {319, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le champ ODA du bloc QUP"},
    {320, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le champ UTY du bloc QUP"},
    {321, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le champ ULO du bloc QUP"},
    {322, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le champ UDA du bloc QUP"},
    {323, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le champ RAT du bloc QUP"},
    {324, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le champ EDA du bloc QUP"},
    {325, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le champ COC du bloc QUP"},
    {327, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de construire le champ COP de rang '%lu'"},
    {328, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible d'ecrire le bloc QUP"},
    {329, "Insertion d'un descripteur QUP dans le sous-ensemble QAL\n"
           "Impossible de detruire le bloc QUP"},
    {330, "Assignation des valeurs au descripteur QUP\n"
           "Echange non cree"},
    {331, "Assignation des valeurs au descripteur QUP\n"
           "Descripteur non construit"},
    {332, "Assignation des valeurs au descripteur QUP\n"
           "Date d'observation deja renseignee"},
    {333, "Assignation des valeurs au descripteur QUP\n"
           "Perennite de mise a jour deja renseignee"},
    {334, "Assignation des valeurs au descripteur QUP\n"
           "Date de mise a jour deja renseignee"},
    {335, "Assignation des valeurs au descripteur QUP\n"
           "Taux de changement annuel deja renseigne"},
    {336, "Assignation des valeurs au descripteur QUP\n"
           "Date de fin de validite deja renseignee"},
    {337, "Assignation des valeurs au descripteur QUP\n"
           "Date d'observation '%s' non conforme"},
    {338, "Assignation des valeurs au descripteur QUP\n"
           "Type de mise a jour non conforme"},
    {339, "Assignation des valeurs au descripteur QUP\n"
           "Perennite de mise a jour non conforme"},
    {340, "Assignation des valeurs au descripteur QUP\n"
           "Date de mise a jour '%s' non conforme"},
    {341, "Assignation des valeurs au descripteur QUP\n"
           "Taux de mise a jour '%lf' non conforme"},
    {342, "Assignation des valeurs au descripteur QUP\n"
           "Date de fin de validite '%s' non conforme"},
    {343, "Assignation d'une reference a un element du MCD au descripteur QUP\n"
           "Echange non cree"},
    {344, "Assignation d'une reference a un element du MCD au descripteur QUP\n"
           "Descripteur non construit"},
    {345, "Assignation d'une reference a un element du MCD au descripteur QUP\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {346, "Assignation d'une reference a un element du MCD au descripteur QUP\n"
           "Identificateur '%s' du descripteur du sous-ensemble non conforme"},
    {347, "Assignation d'une reference a un element du MCD au descripteur QUP\n"
           "Type du descripteur non conforme"},
    {348, "Assignation d'une reference a un element du MCD au descripteur QUP\n"
           "Identificateur '%s' du descripteur non conforme"},
    {349, "Assignation d'une reference a un element du MCD au descripteur QUP\n"
           "Empilage impossible de la reference dans la pile"},
};

const std::size_t EdiQalMessageCount = sizeof EdiQalMessageTable / sizeof EdiQalMessageTable[0];
