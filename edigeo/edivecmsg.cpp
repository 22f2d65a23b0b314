// Messages of the VEC subsets and of their elements, sorted by number. 1071, whose text is
// this system's own, reports a lot that cannot take one more VEC subset.
#include "edigeo/edimsg.h"

const EdiMessage EdiVecMessageTable[] = {
    {1060, "Creation d'un sous-ensemble VEC\n"
            "Echange non cree"},
    {1061, "Creation du sous-ensemble VEC '%s'\n"
            "Nom du sous-ensemble non conforme"},
    {1062, "Creation du sous-ensemble VEC '%s'\n"
            "Identificateur '%s' du sous-ensemble non conforme"},
    {1063, "Creation du sous-ensemble VEC '%s'\n"
            "Jeu de caracteres non conforme"},
    {1064, "Creation du sous-ensemble VEC '%s'\n"
            "Nom '%s' du lot non conforme"},
    {1065, "Creation du sous-ensemble VEC '%s'\n"
            "Dimension des coordonnees non conforme"},
    {1066, "Creation du sous-ensemble VEC '%s'\n"
            "Construction impossible du metafichier '%s'"},
    {1067, "Creation du sous-ensemble VEC '%s'\n"
            "Assignation impossible du jeu de caracteres du metafichier '%s'"},
    {1068, "Creation du sous-ensemble VEC '%s'\n"
            "Ouverture impossible du metafichier '%s'"},
    {1069, "Insertion du sous-ensemble VEC dans le lot\n"
            "Echange non cree"},
    {1070, "Insertion du sous-ensemble VEC dans le lot\n"
            "Descripteur de lot non construit"},
    {1071, "Insertion du sous-ensemble VEC dans le lot\n"
            "Impossible d'empiler le sous-ensemble dans le lot"},
    {1072, "Insertion du sous-ensemble VEC dans le lot\n"
            "Sous-ensemble non construit"},
    {1073, "Insertion du sous-ensemble VEC dans le lot\n"
            "Sous-ensemble vide"},
    {1074, "Insertion du sous-ensemble VEC dans le lot\n"
            "Impossible de fermer le metafichier"},
    {1075, "Insertion du sous-ensemble VEC dans le lot\n"
            "Impossible de detruire le metafichier"},
    {1076, "Construction d'un descripteur VEC\n"
            "Echange non cree"},
    {1077, "Construction d'un descripteur VEC\n"
            "Identificateur '%s' non conforme"},
    {1078, "Construction d'un descripteur VEC\n"
            "Type d'element non conforme"},
    {1079, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Echange non cree"},
    {1080, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Sous-ensemble non construit"},
    {1081, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Descripteur non construit"},
    {1082, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Reference au SCD non renseignee"},
    {1083, "Assignation d'un descripteur PNO au sous-ensemble VEC\n"
            "Type de noeud non renseigne"},
    {1084, "Assignation d'un descripteur PNO au sous-ensemble VEC\n"
            "Coordonnees du noeud non renseignees"},
    {1085, "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
            "Nombre de points de l'arc insuffisant"},
    {1086, "Assignation d'un descripteur LNK au sous-ensemble VEC\n"
            "Nombre de liens entre objets insuffisant"},
    {1087, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Acces impossible au jeu de caracteres du metafichier"},
    {1088, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible de construire le bloc"},
    {1089, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible d'assigner l'identificateur '%s' au bloc"},
    {1090, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible de construire le champ SCP"},
    {1091, "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
            "Impossible de construire le champ CM1"},
    {1092, "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
            "Impossible de construire le champ CM2"},
    {1093, "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
            "Impossible de construire le champ TYP"},
    {1094, "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
            "Impossible de construire le champ PTC"},
    {1096, "Assignation d'un descripteur PAR au sous-ensemble VEC\n"
            "Impossible de construire le champ COR de rang '%lu'"},
    {1097, "Assignation d'un descripteur PNO au sous-ensemble VEC\n"
            "Impossible de construire le champ TYP"},
    {1099, "Assignation d'un descripteur PNO au sous-ensemble VEC\n"
            "Impossible de construire le champ COR"},
    {1100, "Assignation d'un descripteur PFE au sous-ensemble VEC\n"
            "Impossible de construire le champ CM1"},
    {1101, "Assignation d'un descripteur PFE au sous-ensemble VEC\n"
            "Impossible de construire le champ CM2"},
    {1102, "Assignation d'un descripteur FEA au sous-ensemble VEC\n"
            "Impossible de construire le champ CM1"},
    {1103, "Assignation d'un descripteur FEA au sous-ensemble VEC\n"
            "Impossible de construire le champ CM2"},
    {1104, "Assignation d'un descripteur FEA au sous-ensemble VEC\n"
            "Impossible de construire le champ REF"},
    {1105, "Assignation d'un descripteur LNK au sous-ensemble VEC\n"
            "Impossible de construire le champ FTC"},
    {1107, "Assignation d'un descripteur LNK au sous-ensemble VEC\n"
            "Impossible de construire le champ FTP de rang '%lu'"},
    {1108, "Assignation d'un descripteur LNK au sous-ensemble VEC\n"
            "Impossible de construire le champ SNS de rang '%lu'"},
    {1109, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible de construire le champ ATC"},
    {1111, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible de construire le champ ATP de rang '%lu'"},
    {1112, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible de construire le champ ATV de type '%c' de rang '%lu'"},
    {1113, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible de construire le champ QAC"},
    {1115, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible de construire le champ QAP de rang '%lu'"},
    {1116, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible d'ecrire le bloc"},
    {1117, "Assignation d'un descripteur d'element au sous-ensemble VEC\n"
            "Impossible de detruire le bloc"},
    {1118, "Assignation de la reference au SCD au descripteur d'element\n"
            "Echange non cree"},
    {1119, "Assignation de la reference au SCD au descripteur d'element\n"
            "Descripteur non construit"},
    {1120, "Assignation de la reference au SCD au descripteur d'element\n"
            "Reference au SCD deja renseignee"},
    {1121, "Assignation de la reference au SCD au descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1122, "Assignation de la reference au SCD au descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1123, "Assignation de la reference au SCD au descripteur d'element\n"
            "Type du descripteur non conforme"},
    {1124, "Assignation de la reference au SCD au descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1125, "Assignation du type d'un noeud au descripteur PNO\n"
            "Echange non cree"},
    {1126, "Assignation du type d'un noeud au descripteur PNO\n"
            "Descripteur non construit"},
    {1127, "Assignation du type d'un noeud au descripteur PNO\n"
            "Element autre que noeud"},
    {1128, "Assignation du type d'un noeud au descripteur PNO\n"
            "Type de noeud deja renseigne"},
    {1129, "Assignation du type d'un noeud au descripteur PNO\n"
            "Type de noeud non conforme"},
    {1130, "Assignation d'un point au descripteur PNO ou PAR\n"
            "Echange non cree"},
    {1131, "Assignation d'un point au descripteur PNO ou PAR\n"
            "Descripteur non construit"},
    {1132, "Assignation d'un point au descripteur PNO ou PAR\n"
            "Coordonnees sur un element autre que noeud ou arc"},
    {1133, "Assignation d'un point au descripteur PNO ou PAR\n"
            "Coordonnees multiples sur un noeud"},
    {1134, "Assignation d'un point au descripteur PNO ou PAR\n"
            "Empilage impossible du point"},
    {1135, "Assignation d'une composante de relation au descripteur LNK\n"
            "Echange non cree"},
    {1136, "Assignation d'une composante de relation au descripteur LNK\n"
            "Descripteur non construit"},
    {1137, "Assignation d'une composante de relation au descripteur LNK\n"
            "Operation interdite sur un element autre que lien"},
    {1138, "Assignation d'une composante de relation au descripteur LNK\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1139, "Assignation d'une composante de relation au descripteur LNK\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1140, "Assignation d'une composante de relation au descripteur LNK\n"
            "Type du descripteur non conforme"},
    {1141, "Assignation d'une composante de relation au descripteur LNK\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1142, "Assignation d'une composante de relation au descripteur LNK\n"
            "Sens de composition non conforme"},
    {1143, "Assignation d'une composante de relation au descripteur LNK\n"
            "Empilage impossible de la composante"},
    {1144, "Assignation d'un attribut de type A a un descripteur d'element\n"
            "Echange non cree"},
    {1145, "Assignation d'un attribut de type A a un descripteur d'element\n"
            "Descripteur non construit"},
    {1146, "Assignation d'un attribut de type A a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1147, "Assignation d'un attribut de type A a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1148, "Assignation d'un attribut de type A a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1149, "Assignation d'un attribut de type A a un descripteur d'element\n"
            "Valeur de l'attribut non conforme\nValeur : '%s'"},
    {1150, "Assignation d'un attribut de type A a un descripteur d'element\n"
            "Empilage impossible de l'attribut"},
    {1151, "Assignation d'un attribut de type D a un descripteur d'element\n"
            "Echange non cree"},
    {1152, "Assignation d'un attribut de type D a un descripteur d'element\n"
            "Descripteur non construit"},
    {1153, "Assignation d'un attribut de type D a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1154, "Assignation d'un attribut de type D a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1155, "Assignation d'un attribut de type D a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1156, "Assignation d'un attribut de type D a un descripteur d'element\n"
            "Valeur de l'attribut non conforme\nValeur : '%s'"},
    {1157, "Assignation d'un attribut de type D a un descripteur d'element\n"
            "Empilage impossible de l'attribut"},
    {1158, "Assignation d'un attribut de type E a un descripteur d'element\n"
            "Echange non cree"},
    {1159, "Assignation d'un attribut de type E a un descripteur d'element\n"
            "Descripteur non construit"},
    {1160, "Assignation d'un attribut de type E a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1161, "Assignation d'un attribut de type E a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1162, "Assignation d'un attribut de type E a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1163, "Assignation d'un attribut de type E a un descripteur d'element\n"
            "Empilage impossible de l'attribut"},
    {1164, "Assignation d'un attribut de type I a un descripteur d'element\n"
            "Echange non cree"},
    {1165, "Assignation d'un attribut de type I a un descripteur d'element\n"
            "Descripteur non construit"},
    {1166, "Assignation d'un attribut de type I a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1167, "Assignation d'un attribut de type I a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1168, "Assignation d'un attribut de type I a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1169, "Assignation d'un attribut de type I a un descripteur d'element\n"
            "Empilage impossible de l'attribut"},
    {1170, "Assignation d'un attribut de type N a un descripteur d'element\n"
            "Echange non cree"},
    {1171, "Assignation d'un attribut de type N a un descripteur d'element\n"
            "Descripteur non construit"},
    {1172, "Assignation d'un attribut de type N a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1173, "Assignation d'un attribut de type N a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1174, "Assignation d'un attribut de type N a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1175, "Assignation d'un attribut de type N a un descripteur d'element\n"
            "Empilage impossible de l'attribut"},
    {1176, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Echange non cree"},
    {1177, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Descripteur non construit"},
    {1178, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1179, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1180, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1181, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme\npour la valeur"},
    {1182, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme\npour la valeur"},
    {1183, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Type du descripteur non conforme\npour la valeur"},
    {1184, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme\npour la valeur"},
    {1185, "Assignation d'un attribut de type P a un descripteur d'element\n"
            "Empilage impossible de l'attribut"},
    {1186, "Assignation d'un attribut de type R a un descripteur d'element\n"
            "Echange non cree"},
    {1187, "Assignation d'un attribut de type R a un descripteur d'element\n"
            "Descripteur non construit"},
    {1188, "Assignation d'un attribut de type R a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1189, "Assignation d'un attribut de type R a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1190, "Assignation d'un attribut de type R a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1191, "Assignation d'un attribut de type R a un descripteur d'element\n"
            "Empilage impossible de l'attribut"},
    {1192, "Assignation d'un attribut de type T a un descripteur d'element\n"
            "Echange non cree"},
    {1193, "Assignation d'un attribut de type T a un descripteur d'element\n"
            "Descripteur non construit"},
    {1194, "Assignation d'un attribut de type T a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1195, "Assignation d'un attribut de type T a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1196, "Assignation d'un attribut de type T a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1197, "Assignation d'un attribut de type T a un descripteur d'element\n"
            "Jeu de caracteres pour la valeur de l'attribut non conforme"},
    {1198, "Assignation d'un attribut de type T a un descripteur d'element\n"
            "Empilage impossible de l'attribut"},
    {1199, "Assignation d'une reference de qualite a un descripteur d'element\n"
            "Echange non cree"},
    {1200, "Assignation d'une reference de qualite a un descripteur d'element\n"
            "Descripteur non construit"},
    {1201, "Assignation d'une reference de qualite a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de lot non conforme"},
    {1202, "Assignation d'une reference de qualite a un descripteur d'element\n"
            "Identificateur '%s' du descripteur de sous-ensemble non conforme"},
    {1203, "Assignation d'une reference de qualite a un descripteur d'element\n"
            "Type du descripteur non conforme"},
    {1204, "Assignation d'une reference de qualite a un descripteur d'element\n"
            "Identificateur '%s' du descripteur non conforme"},
    {1205, "Assignation d'une reference de qualite a un descripteur d'element\n"
            "Empilage impossible de la reference"},
};

const std::size_t EdiVecMessageCount = sizeof EdiVecMessageTable / sizeof EdiVecMessageTable[0];
