// Messages of the SCD descriptors and of the SCD file's blocks, sorted by number; the
// subset's own creation and insertion messages are in the main table.
#include "edigeo/edimsg.h"

const EdiMessage EdiScdMessageTable[] = {
    {768, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le bloc OBJ de rang '%lu'"},
    {769, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'assigner l'identificateur '%s'\nau bloc OBJ de rang '%lu'"},
    {770, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ DIP du bloc OBJ de rang '%lu'"},
    {771, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ KND du bloc OBJ de rang '%lu'"},
    {772, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AAC du bloc OBJ de rang '%lu'"},
    {774, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AAP de rang '%lu'\ndu bloc OBJ de rang '%lu'"},
    {775, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ QAC du bloc OBJ de rang '%lu'"},
    {777, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ QAP de rang '%lu'\ndu bloc OBJ de rang '%lu'"},
    {778, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'ecrire le bloc OBJ de rang '%lu'"},
    {779, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de detruire le bloc OBJ de rang '%lu'"},
    {781, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le bloc PGE de rang '%lu'"},
    {782, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'assigner l'identificateur '%s'\nau bloc PGE de rang '%lu'"},
    {783, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ KND du bloc PGE de rang '%lu'"},
    {784, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AAC du bloc PGE de rang '%lu'"},
    {787, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ QAC du bloc PGE de rang '%lu'"},
    {790, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'ecrire le bloc PGE de rang '%lu'"},
    {791, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de detruire le bloc PGE de rang '%lu'"},
    {793, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le bloc ATT de rang '%lu'"},
    {794, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'assigner l'identificateur '%s'\nau bloc ATT de rang '%lu'"},
    {795, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ DIP du bloc ATT de rang '%lu'"},
    {796, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ CAN du bloc ATT de rang '%lu'"},
    {797, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ CAD du bloc ATT de rang '%lu'"},
    {798, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ CAE du bloc ATT de rang '%lu'"},
    {799, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ UNI du bloc ATT de rang '%lu'"},
    {800, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AV1 du bloc ATT de rang '%lu'"},
    {801, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AV2 du bloc ATT de rang '%lu'"},
    {802, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'ecrire le bloc ATT de rang '%lu'"},
    {803, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de detruire le bloc ATT de rang '%lu'"},
    {805, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le bloc ASS de rang '%lu'"},
    {806, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'assigner l'identificateur '%s'\nau bloc ASS de rang '%lu'"},
    {807, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ DIP du bloc ASS de rang '%lu'"},
    {808, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ CA1 du bloc ASS de rang '%lu'"},
    {809, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ CA2 du bloc ASS de rang '%lu'"},
    {810, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ SCC du bloc ASS de rang '%lu'"},
    {812, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ SCP de rang '%lu'\ndu bloc ASS de rang '%lu'"},
    {813, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ OCC de rang '%lu'\ndu bloc ASS de rang '%lu'"},
    {814, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AAC du bloc ASS de rang '%lu'"},
    {816, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AAP de rang '%lu'\ndu bloc ASS de rang '%lu'"},
    {817, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ QAC du bloc ASS de rang '%lu'"},
    {819, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ QAP de rang '%lu'\ndu bloc ASS de rang '%lu'"},
    {820, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'ecrire le bloc ASS de rang '%lu'"},
    {821, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de detruire le bloc ASS de rang '%lu'"},
    {823, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le bloc REL de rang '%lu'"},
    {824, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'assigner l'identificateur '%s'\nau bloc REL de rang '%lu'"},
    {825, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ KND du bloc REL de rang '%lu'"},
    {826, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ CA1 du bloc REL de rang '%lu'"},
    {827, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ CA2 du bloc REL de rang '%lu'"},
    {828, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ SCC du bloc REL de rang '%lu'"},
    {830, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ SCP de rang '%lu'\ndu bloc REL de rang '%lu'"},
    {831, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ OCC de rang '%lu'\ndu bloc REL de rang '%lu'"},
    {832, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AAC du bloc REL de rang '%lu'"},
    {834, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ AAP de rang '%lu'\ndu bloc REL de rang '%lu'"},
    {835, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ QAC du bloc REL de rang '%lu'"},
    {837, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de construire le champ QAP de rang '%lu'\ndu bloc REL de rang '%lu'"},
    {838, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible d'ecrire le bloc REL de rang '%lu'"},
    {839, "Insertion du sous-ensemble SCD dans le lot\n"
           "Impossible de detruire le bloc REL de rang '%lu'"},
    {842, "Construction d'un descripteur OBJ\n"
           "Echange non cree"},
    {843, "Construction d'un descripteur OBJ\n"
           "Identificateur '%s' non conforme"},
    {844, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
           "Echange non cree"},
    {845, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
           "Sous-ensemble non construit"},
    {846, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
           "Descripteur non construit"},
    {847, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
           "Reference de la nomenclature non renseignee"},
    {848, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
           "Nature de l'objet non renseignee"},
    {849, "Insertion d'un descripteur OBJ dans le sous-ensemble SCD\n"
           "Empilage impossible du descripteur dans le sous-ensemble"},
    {850, "Assignation des valeurs au descripteur OBJ\n"
           "Echange non cree"},
    {851, "Assignation des valeurs au descripteur OBJ\n"
           "Descripteur non construit"},
    {852, "Assignation des valeurs au descripteur OBJ\n"
           "Reference d'objet deja renseignee"},
    {853, "Assignation des valeurs au descripteur OBJ\n"
           "Nature deja renseignee"},
    {854, "Assignation des valeurs au descripteur OBJ\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {855, "Assignation des valeurs au descripteur OBJ\n"
           "Identificateur '%s' de descripteur de sous-ensemble non conforme"},
    {856, "Assignation des valeurs au descripteur OBJ\n"
           "Type du descripteur non conforme"},
    {857, "Assignation des valeurs au descripteur OBJ\n"
           "Identificateur '%s' du descripteur non conforme"},
    {858, "Assignation des valeurs au descripteur OBJ\n"
           "Nature non conforme"},
    {859, "Assignation d'une reference d'attribut au descripteur OBJ\n"
           "Echange non cree"},
    {860, "Assignation d'une reference d'attribut au descripteur OBJ\n"
           "Descripteur non construit"},
    {861, "Assignation d'une reference d'attribut au descripteur OBJ\n"
           "Identificateur '%s' du lot non conforme"},
    {862, "Assignation d'une reference d'attribut au descripteur OBJ\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {863, "Assignation d'une reference d'attribut au descripteur OBJ\n"
           "Type du descripteur non conforme"},
    {864, "Assignation d'une reference d'attribut au descripteur OBJ\n"
           "Identificateur '%s' du descripteur non conforme"},
    {865, "Assignation d'une reference d'attribut au descripteur OBJ\n"
           "Empilage impossible de la reference dans le descripteur"},
    {866, "Assignation d'une reference de qualite au descripteur OBJ\n"
           "Echange non cree"},
    {867, "Assignation d'une reference de qualite au descripteur OBJ\n"
           "Descripteur non construit"},
    {868, "Assignation d'une reference de qualite au descripteur OBJ\n"
           "Identificateur '%s' du lot non conforme"},
    {869, "Assignation d'une reference de qualite au descripteur OBJ\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {870, "Assignation d'une reference de qualite au descripteur OBJ\n"
           "Type du descripteur non conforme"},
    {871, "Assignation d'une reference de qualite au descripteur OBJ\n"
           "Identificateur '%s' du descripteur non conforme"},
    {872, "Assignation d'une reference de qualite au descripteur OBJ\n"
           "Empilage impossible de la reference dans le descripteur"},
    {873, "Construction d'un descripteur PGE\n"
           "Echange non cree"},
    {874, "Construction d'un descripteur PGE\n"
           "Identificateur '%s' non conforme"},
    {875, "Assignation d'un descripteur PGE au sous-ensemble SCD\n"
           "Echange non cree"},
    {876, "Assignation d'un descripteur PGE au sous-ensemble SCD\n"
           "Sous-ensemble non construit"},
    {877, "Assignation d'un descripteur PGE au sous-ensemble SCD\n"
           "Descripteur non construit"},
    {878, "Assignation d'un descripteur PGE au sous-ensemble SCD\n"
           "Nature de la primitive non renseignee"},
    {879, "Assignation d'un descripteur PGE au sous-ensemble SCD\n"
           "Empilage impossible du descripteur dans le sous-ensemble"},
    {880, "Assignation de la nature d'une primitive au descripteur PGE\n"
           "Echange non cree"},
    {881, "Assignation de la nature d'une primitive au descripteur PGE\n"
           "Descripteur non construit"},
    {882, "Assignation de la nature d'une primitive au descripteur PGE\n"
           "Nature de primitive deja renseignee"},
    {883, "Assignation de la nature d'une primitive au descripteur PGE\n"
           "Nature non conforme"},
    {898, "Construction d'un descripteur ATT\n"
           "Echange non cree"},
    {899, "Construction d'un descripteur ATT\n"
           "Identificateur '%s' non conforme"},
    {900, "Construction d'un descripteur ATT\n"
           "Format d'attribut '%c' non conforme"},
    {901, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Echange non cree"},
    {902, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Sous-ensemble non construit"},
    {903, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Descripteur non construit"},
    {904, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Type de l'attribut non renseigne"},
    {905, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Reference de la nomenclature non renseignee"},
    {906, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Nombre maximun de caracteres non renseigne"},
    {907, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Nombre maximun de chiffres apres le signe decimal non renseigne"},
    {908, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Nombre de chiffres de l'exposant non renseigne"},
    {909, "Assignation d'un descripteur ATT au sous-ensemble SCD\n"
           "Empilage impossible du descripteur dans le sous-ensemble"},
    {910, "Assignation des valeurs au descripteur ATT\n"
           "Echange non cree"},
    {911, "Assignation des valeurs au descripteur ATT\n"
           "Descripteur non construit"},
    {912, "Assignation des valeurs au descripteur ATT\n"
           "Reference d'attribut deja renseignee"},
    {913, "Assignation des valeurs au descripteur ATT\n"
           "Nombre maximum de chiffres deja renseigne"},
    {914, "Assignation des valeurs au descripteur ATT\n"
           "Nombre maximum de chiffres le signe decimal deja renseigne"},
    {915, "Assignation des valeurs au descripteur ATT\n"
           "Nombre maximum de chiffres de l'exposant deja renseigne"},
    {916, "Assignation des valeurs au descripteur ATT\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {917, "Assignation des valeurs au descripteur ATT\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {918, "Assignation des valeurs au descripteur ATT\n"
           "Type du descripteur non conforme"},
    {919, "Assignation des valeurs au descripteur ATT\n"
           "Identificateur '%s' du descripteur non conforme"},
    {920, "Assignation des valeurs au descripteur ATT\n"
           "Nombre maximum de chiffres '%lu' non conforme"},
    {921, "Assignation des valeurs au descripteur ATT\n"
           "Nombre maximum de chiffres '%lu' incompatible avec le nombre maximum\nde chiffres '%lu' apres le signe decimal"},
    {922, "Assignation des valeurs au descripteur ATT\n"
           "Nombre maximum de chiffres '%lu' de l'exposant non conforme"},
    {923, "Assignation des valeurs au descripteur ATT\n"
           "Nombre maximum de chiffres '%lu' incompatible avec le nombre maximum\nde chiffres '%lu' de l'exposant"},
    {985, "Construction d'un descripteur ASS\n"
           "Echange non cree"},
    {986, "Construction d'un descripteur ASS\n"
           "Identificateur '%s' non conforme"},
    {987, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
           "Echange non cree"},
    {988, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
           "Sous-ensemble non construit"},
    {989, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
           "Descripteur non construit"},
    {990, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
           "Reference de la nomenclature non renseignee"},
    {991, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
           "Cardinatlite minimale non renseignee"},
    {992, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
           "Cardinalite maximale non renseignee"},
    {993, "Insertion d'un descripteur ASS dans le sous-ensemble SCD\n"
           "Empilage impossible du descripteur dans le sous-ensemble"},
    {994, "Assignation des valeurs du descripteur ASS\n"
           "Echange non cree"},
    {995, "Assignation des valeurs du descripteur ASS\n"
           "Descripteur non construit"},
    {996, "Assignation des valeurs du descripteur ASS\n"
           "Reference de la nomenclature deja renseignee"},
    {997, "Assignation des valeurs du descripteur ASS\n"
           "Cardinalite minimale deja renseignee"},
    {998, "Assignation des valeurs du descripteur ASS\n"
           "Cardinalite maximale deja renseignee"},
    {999, "Assignation des valeurs du descripteur ASS\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {1000, "Assignation des valeurs du descripteur ASS\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1001, "Assignation des valeurs du descripteur ASS\n"
           "Type du descripteur non conforme"},
    {1002, "Assignation des valeurs du descripteur ASS\n"
           "Identificateur '%s' du descripteur non conforme"},
    {1003, "Assignation d'une reference d'objet au descripteur ASS\n"
           "Echange non cree"},
    {1004, "Assignation d'une reference d'objet au descripteur ASS\n"
           "Descripteur non construit"},
    {1005, "Assignation d'une reference d'objet au descripteur ASS\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {1006, "Assignation d'une reference d'objet au descripteur ASS\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1007, "Assignation d'une reference d'objet au descripteur ASS\n"
           "Type du descripteur non conforme"},
    {1008, "Assignation d'une reference d'objet au descripteur ASS\n"
           "Identificateur '%s' du descripteur non conforme"},
    {1009, "Assignation d'une reference d'objet au descripteur ASS\n"
           "Empilage impossible de la reference dans le descripteur"},
    {1010, "Assignation d'une reference d'attribut au descripteur ASS\n"
           "Echange non cree"},
    {1011, "Assignation d'une reference d'attribut au descripteur ASS\n"
           "Descripteur non construit"},
    {1012, "Assignation d'une reference d'attribut au descripteur ASS\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {1013, "Assignation d'une reference d'attribut au descripteur ASS\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1014, "Assignation d'une reference d'attribut au descripteur ASS\n"
           "Type du descripteur non conforme"},
    {1015, "Assignation d'une reference d'attribut au descripteur ASS\n"
           "Identificateur '%s' du descripteur non conforme"},
    {1016, "Assignation d'une reference d'attribut au descripteur ASS\n"
           "Empilage impossible de la reference dans le descripteur"},
    {1017, "Assignation d'une reference de qualite au descripteur ASS\n"
           "Echange non cree"},
    {1018, "Assignation d'une reference de qualite au descripteur ASS\n"
           "Descripteur non construit"},
    {1019, "Assignation d'une reference de qualite au descripteur ASS\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {1020, "Assignation d'une reference de qualite au descripteur ASS\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1021, "Assignation d'une reference de qualite au descripteur ASS\n"
           "Type du descripteur non conforme"},
    {1022, "Assignation d'une reference de qualite au descripteur ASS\n"
           "Identificateur '%s' du descripteur non conforme"},
    {1023, "Assignation d'une reference de qualite au descripteur ASS\n"
           "Empilage impossible de la reference dans le descripteur"},
    {1024, "Construction d'un descripteur REL\n"
           "Echange non construit"},
    {1025, "Construction d'un descripteur REL\n"
           "Identificateur '%s' non conforme"},
    {1026, "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
           "Echange non cree"},
    {1027, "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
           "Sous-ensemble non construit"},
    {1028, "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
           "Descripteur non construit"},
    {1029, "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
           "Nature de relation non renseignee"},
    {1030, "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
           "Cardinalite minimale non renseignee"},
    {1031, "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
           "Cardinalite maximale non renseignee"},
    {1032, "Insertion d'un descripteur REL dans le sous-ensemble SCD\n"
           "Empilage impossible du descripteur dans le sous-ensemble"},
    {1033, "Assignation des valeurs au descripteur REL\n"
           "Echange non cree"},
    {1034, "Assignation des valeurs au descripteur REL\n"
           "Descripteur non construit"},
    {1035, "Assignation des valeurs au descripteur REL\n"
           "Nature deja renseignee"},
    {1036, "Assignation des valeurs au descripteur REL\n"
           "Cardinalite minimale deja renseignee"},
    {1037, "Assignation des valeurs au descripteur REL\n"
           "Cardinalite maximale deja renseignee"},
    {1038, "Assignation des valeurs au descripteur REL\n"
           "Nature non conforme"},
    {1039, "Assignation d'une reference d'objet au descripteur REL\n"
           "Echange non cree"},
    {1040, "Assignation d'une reference d'objet au descripteur REL\n"
           "Descripteur non construit"},
    {1041, "Assignation d'une reference d'objet au descripteur REL\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {1042, "Assignation d'une reference d'objet au descripteur REL\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1043, "Assignation d'une reference d'objet au descripteur REL\n"
           "Type du descripteur non conforme"},
    {1044, "Assignation d'une reference d'objet au descripteur REL\n"
           "Identificateur '%s' du descripteur non conforme"},
    {1045, "Assignation d'une reference d'objet au descripteur REL\n"
           "Empilage impossible de la reference dans le descripteur"},
    {1046, "Assignation d'une reference d'attribut au descripteur REL\n"
           "Echange non cree"},
    {1047, "Assignation d'une reference d'attribut au descripteur REL\n"
           "Descripteur non construit"},
    {1048, "Assignation d'une reference d'attribut au descripteur REL\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {1049, "Assignation d'une reference d'attribut au descripteur REL\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1050, "Assignation d'une reference d'attribut au descripteur REL\n"
           "Type du descripteur non conforme"},
    {1051, "Assignation d'une reference d'attribut au descripteur REL\n"
           "Identificateur '%s' du descripteur non conforme"},
    {1052, "Assignation d'une reference d'attribut au descripteur REL\n"
           "Empilage impossible de la reference dans le descripteur"},
    {1053, "Assignation d'une reference de qualite au descripteur REL\n"
           "Echange non cree"},
    {1054, "Assignation d'une reference de qualite au descripteur REL\n"
           "Descripteur non construit"},
    {1055, "Assignation d'une reference de qualite au descripteur REL\n"
           "Identificateur '%s' du descripteur de lot non conforme"},
    {1056, "Assignation d'une reference de qualite au descripteur REL\n"
           "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1057, "Assignation d'une reference de qualite au descripteur REL\n"
           "Type du descripteur non conforme"},
    {1058, "Assignation d'une reference de qualite au descripteur REL\n"
           "Identificateur '%s' du descripteur non conforme"},
    {1059, "Assignation d'une reference de qualite au descripteur REL\n"
           "Empilage impossible de la reference dans le descripteur"},
};

const std::size_t EdiScdMessageCount = sizeof EdiScdMessageTable / sizeof EdiScdMessageTable[0];
