%{
// Grammar of the translation parameter file: four sections, each a run of items that are
// handed to their builders at their closing ";". A syntax error skips to the next ";".
#include "session/par.h"
#include "session/parsyntax.h"

static int paryylex() { return ParScan(); }
static void paryyerror(const char* message);

// The source and target parts of the correspondence being read.
static struct {
  int source[4];
  int target[5];
} corr;

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
%}

%define api.prefix {paryy}
%define api.value.type {int}
%expect 0

%token T_GENERAL T_TAVO T_EDIGEO T_EQUIV T_DEBUT T_FIN
%token T_FMULT T_MOUT T_TCAR T_ORI_SYMB T_JEU T_NOMENCL T_AUTEUR T_DESTINA T_INFO
%token T_NB_SE_TOPO T_DIMCOORD T_SYSCOORD T_C_MIN T_C_MAX
%token T_COMPO T_DONNEE T_RELA T_OBJET T_ATTRI T_QUALI T_RELSE T_RELCO T_EQUIV_CO T_EQUIV_RR
%token INTEGER DECIMAL CODE UPPER_NAME MIXED_NAME SHORT_NAME STRING EMPTY BAD_VALUE
%token REF_TYPE COMPO_KIND DATA_KIND RELA_KIND OBJECT_KIND CATEGORY_FMT FORMAT_LETTER
%token CATEGORY_NUM RELCO_KIND EQUIV_KIND SOURCE_TAG SOURCE_TAS TARGET_TGP TARGET_TGC
%token TARGET_TNG DIRECTION_MARK COMPOSED_MARK

%%

file
  : general tavo edigeo equiv { ParFileEnd(); }
  ;

general
  : T_GENERAL T_DEBUT ';' general_items T_GENERAL T_FIN ';' { ParSectionEnd(ParSection::General); }
  | error ';' { yyerrok; ParItemRecovered(); }
  ;
tavo
  : T_TAVO T_DEBUT ';' tavo_items T_TAVO T_FIN ';' { ParSectionEnd(ParSection::Tavo); }
  | error ';' { yyerrok; ParItemRecovered(); }
  ;
edigeo
  : T_EDIGEO T_DEBUT ';' edigeo_items T_EDIGEO T_FIN ';' { ParSectionEnd(ParSection::Edigeo); }
  | error ';' { yyerrok; ParItemRecovered(); }
  ;
equiv
  : T_EQUIV T_DEBUT ';' equiv_items T_EQUIV T_FIN ';' { ParSectionEnd(ParSection::Equiv); }
  | error ';' { yyerrok; ParItemRecovered(); }
  ;

general_items
  : %empty
  | general_items general_item
  | general_items error ';' { yyerrok; ParItemRecovered(); }
  ;
tavo_items
  : %empty
  | tavo_items tavo_item
  | tavo_items error ';' { yyerrok; ParItemRecovered(); }
  ;
edigeo_items
  : %empty
  | edigeo_items edigeo_item
  | edigeo_items error ';' { yyerrok; ParItemRecovered(); }
  ;
equiv_items
  : %empty
  | equiv_items equiv_item
  | equiv_items error ';' { yyerrok; ParItemRecovered(); }
  ;

/* Field kinds. */
kind_word
  : REF_TYPE | COMPO_KIND | DATA_KIND | RELA_KIND | OBJECT_KIND | RELCO_KIND | EQUIV_KIND
  | SOURCE_TAG | SOURCE_TAS | TARGET_TGP | TARGET_TGC | TARGET_TNG
  ;
ename : CODE | UPPER_NAME | MIXED_NAME | kind_word | EMPTY ;
name
  : ename { ParCheckNameLength($1); }
  | SHORT_NAME { ParCheckNameLength($1); }
  ;
ident : UPPER_NAME | kind_word | EMPTY ;
opt_int : INTEGER | EMPTY ;
opt_text : STRING | EMPTY ;

/* GENERAL items. */
general_item
  : T_ORI_SYMB ename ';' { ParItemGeneral(ParKeyword::OriSymb, {$2}); }
  | T_FMULT INTEGER opt_int ';' { ParItemGeneral(ParKeyword::Fmult, {$2, $3}); }
  | T_MOUT INTEGER ';' { ParItemGeneral(ParKeyword::Mout, {$2}); }
  | T_MOUT DECIMAL ';' { ParItemGeneral(ParKeyword::Mout, {$2}); }
  | T_TCAR INTEGER INTEGER INTEGER INTEGER STRING ';' { ParItemTcar($2, $3, $4, $5, $6); }
  | T_JEU STRING ';' { ParItemGeneral(ParKeyword::Jeu, {$2}); }
  | T_NOMENCL STRING ';' { ParItemGeneral(ParKeyword::Nomencl, {$2}); }
  | T_AUTEUR STRING ';' { ParItemGeneral(ParKeyword::Auteur, {$2}); }
  | T_DESTINA STRING ';' { ParItemGeneral(ParKeyword::Destina, {$2}); }
  | T_INFO STRING ';' { ParItemGeneral(ParKeyword::Info, {$2}); }
  | T_NB_SE_TOPO INTEGER ';' { ParItemGeneral(ParKeyword::NbSeTopo, {$2}); }
  | T_DIMCOORD INTEGER ';' { ParItemGeneral(ParKeyword::DimCoord, {$2}); }
  | T_SYSCOORD REF_TYPE STRING STRING INTEGER opt_int opt_text opt_text ';'
    { ParItemGeneral(ParKeyword::SysCoord, {$2, $3, $4, $5, $6, $7, $8}); }
  | T_C_MIN INTEGER INTEGER opt_int ';' { ParItemGeneral(ParKeyword::CMin, {$2, $3, $4}); }
  | T_C_MAX INTEGER INTEGER opt_int ';' { ParItemGeneral(ParKeyword::CMax, {$2, $3, $4}); }
  ;

/* TAVO items. */
tavo_item
  : T_COMPO name COMPO_KIND name data_list ';' { ParItemCompo($2, $3, $4); }
  | T_DONNEE data_def ';' { ParItemDonnee(); }
  | T_RELA name RELA_KIND groups ';' { ParItemRela($2, $3); }
  ;
data_def
  : name DATA_KIND INTEGER INTEGER
    { ParPush(ParList::B, $1); ParPush(ParList::B, $2); ParPush(ParList::B, ParAbsentText());
      ParPush(ParList::B, $3); ParPush(ParList::B, $4); }
  | name DATA_KIND INTEGER INTEGER INTEGER
    { ParPush(ParList::B, $1); ParPush(ParList::B, $2); ParPush(ParList::B, $3);
      ParPush(ParList::B, $4); ParPush(ParList::B, $5); }
  | name DATA_KIND EMPTY EMPTY
    { ParPush(ParList::B, $1); ParPush(ParList::B, $2); ParPush(ParList::B, $3);
      ParPush(ParList::B, $3); ParPush(ParList::B, $4); }
  ;
data_list
  : EMPTY { ParPush(ParList::A, $1); }
  | '{' data_entries '}'
  ;
data_entries : data_entry | data_entries data_entry ;
data_entry
  : name { ParPush(ParList::A, $1); }
  | T_DONNEE data_def
  ;
groups : group | groups group ;
group : '{' member_name member_name member_names '}' { ParPush(ParList::A, ParAbsentText()); } ;
member_names : %empty | member_names member_name ;
member_name : name { ParPush(ParList::A, $1); } ;

/* EDIGEO items. */
edigeo_item
  : T_OBJET ename CODE opt_text OBJECT_KIND set_a set_b ';' { ParItemObjet($2, $3, $4, $5); }
  | T_ATTRI ename ident opt_text CATEGORY_FMT FORMAT_LETTER INTEGER opt_int opt_int opt_text
    opt_int value_list ';' { ParItemAttri($2, $3, $4, $5, $6, $7, $8, $9, $10, $11); }
  | T_QUALI ename STRING STRING STRING STRING '{' names_a '}' ';'
    { ParItemQuali($2, $3, $4, $5, $6); }
  | T_RELSE ename ident opt_text CATEGORY_NUM INTEGER INTEGER members set_a set_b ';'
    { ParItemRelse($2, $3, $4, $5, $6, $7); }
  | T_RELCO ename RELCO_KIND INTEGER INTEGER members set_a set_b ';'
    { ParItemRelco($2, $3, $4, $5); }
  ;
set_a : EMPTY { ParPush(ParList::A, $1); } | '{' names_a '}' ;
names_a : name_a | names_a name_a ;
name_a : ename { ParPush(ParList::A, $1); } ;
set_b : EMPTY { ParPush(ParList::B, $1); } | '{' names_b '}' ;
names_b : name_b | names_b name_b ;
name_b : ename { ParPush(ParList::B, $1); } ;
value_list : EMPTY { ParPush(ParList::A, $1); } | '{' values '}' ;
values : value | values value ;
value : INTEGER STRING { ParPush(ParList::A, $1); ParPush(ParList::A, $2); } ;
members : '{' member_list '}' ;
member_list : member | member_list member ;
member : ename INTEGER { ParPush(ParList::C, $1); ParPush(ParList::C, $2); } ;

/* EQUIV items. */
equiv_item
  : T_EQUIV_CO name ename opt_equiv_kind correspondences ';' { ParItemEquivCo($2, $3, $4); }
  | T_EQUIV_RR name name opt_direction ename attribute_pairs ';'
    { ParItemEquivRr($2, $3, $4, $5); }
  ;
opt_equiv_kind : EQUIV_KIND | EMPTY ;
opt_direction : DIRECTION_MARK | EMPTY ;
correspondences : EMPTY { ParPush(ParList::A, $1); } | correspondence_list ;
correspondence_list : correspondence | correspondence_list correspondence ;
correspondence
  : '{' name source ename target composed '}'
    {
      for (int text : corr.source) ParPush(ParList::A, text);
      for (int text : corr.target) ParPush(ParList::A, text);
      ParPush(ParList::A, $2);
      ParPush(ParList::A, $4);
      ParPush(ParList::A, $6);
    }
  ;
source
  : SOURCE_TAG EMPTY EMPTY EMPTY { corr.source[0] = $1; corr.source[1] = $2; corr.source[2] = $3; corr.source[3] = $4; }
  | SOURCE_TAS ename ename ename { corr.source[0] = $1; corr.source[1] = $2; corr.source[2] = $3; corr.source[3] = $4; }
  ;
target
  : TARGET_TGP EMPTY EMPTY EMPTY
    { corr.target[0] = $1; corr.target[1] = $2; corr.target[2] = $2; corr.target[3] = $3; corr.target[4] = $4; }
  | TARGET_TGC INTEGER EMPTY EMPTY EMPTY
    { corr.target[0] = $1; corr.target[1] = $2; corr.target[2] = $3; corr.target[3] = $4; corr.target[4] = $5; }
  | TARGET_TNG name name name
    { corr.target[0] = $1; corr.target[1] = ParAbsentText(); corr.target[2] = $2; corr.target[3] = $3; corr.target[4] = $4; }
  ;
composed : COMPOSED_MARK | EMPTY ;
attribute_pairs : EMPTY { ParPush(ParList::A, $1); } | pair_list ;
pair_list : pair | pair_list pair ;
pair : '{' name ename '}' { ParPush(ParList::A, $2); ParPush(ParList::A, $3); } ;

%%

// The reason, in the catalogue's language, from what the parser met.
static void paryyerror(const char* message) {
  if (std::string_view(message) == "memory exhausted")
    ParSyntaxError("accolades imbriqu\xE9" "es trop profond\xE9ment pour l'analyseur");
  else if (paryychar == 0)
    ParSyntaxError("le fichier finit avant la fin de la section");
  else if (paryychar == BAD_VALUE)
    ParSyntaxError("ni nombre (9 chiffres, 6.3 au plus), ni nom, ni code, ni texte bien "
                   "s\xE9par\xE9");
  else
    ParSyntaxError("mot ou valeur inattendu \xE0 cette place");
}

int ParParse() {
  ParResetParse();
  int result = paryyparse();
  if (result != 0) return result;
  return ParAccepted() ? 0 : 1;
}
