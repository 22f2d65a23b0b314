/* FED grammar: one record per call of fedyyparse, between two record ends or a record end and
   the end of the input (the scanner returns 0 for both). Fields go straight into the reader's
   record and tables; limits broken by a record are refused through FedRefuse. */

%define api.prefix {fedyy}
%define api.token.prefix {FED_}
%define api.value.type {FedToken}

%code requires {
#include "fed/fedparse.h"
}

%code {
#include <charconv>
#include <string>

/* The parser stack starts with 200 entries and doubles up to 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

void fedyyerror(const char* message);

namespace {

FedParseState& P() { return FedParser(); }

/* A token's text, refusing the record when it passes the capacity of its field. */
const std::string& Field(FedToken token, size_t capacity) {
  const std::string& text = FedText(token.text);
  if (text.size() > capacity) FedRefuse("champ trop long");
  return text;
}

/* The twelve numbers of a date pair: day, month, year, hour, minute, second, twice. */
void SetDates(FedToken token) {
  const std::string& text = FedText(token.text);
  int32_t values[12] = {};
  size_t i = 0;
  for (int n = 0; n < 12; ++n) {
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    const char* end = std::from_chars(text.data() + i, text.data() + text.size(), values[n]).ptr;
    i = static_cast<size_t>(end - text.data());
  }
  FedRecord& r = P().record;
  r.created = {values[0], values[1], values[2], values[3], values[4], values[5]};
  r.modified = {values[6], values[7], values[8], values[9], values[10], values[11]};
}

void AddPoint(int32_t x, int32_t y, int32_t z) {
  if (P().points.size() >= kFedMaxPoints) {
    FedRefuse("plus de 8000 points");
    return;
  }
  P().points.push_back({x, y, z});
}

/* A section as its header declares it, checked against the lines that follow: a count that
   differs from its point lines would shift every later point into the wrong section. */
void AddSection(FedToken ordinal, FedToken count, FedToken type, FedToken flag) {
  FedParseState& p = P();
  if (p.sections.size() >= kFedMaxSections) {
    FedRefuse("plus de 100 sections");
    return;
  }
  const std::size_t place = p.sections.size() + 1;
  const std::size_t lines = p.points.size() - p.sectionFirstPoint;
  p.sectionFirstPoint = p.points.size();
  if (ordinal.x < 0 || static_cast<std::size_t>(ordinal.x) != place) {
    FedRefuse("section " + std::to_string(place) + " num\xE9rot\xE9" "e " +
              std::to_string(ordinal.x));
    return;
  }
  if (count.x < 0 || static_cast<std::size_t>(count.x) != lines) {
    FedRefuse("section " + std::to_string(place) + " : " + std::to_string(count.x) +
              " points annonc\xE9s, " + std::to_string(lines) + " lignes de points");
    return;
  }
  p.sections.push_back({ordinal.x, count.x, type.x, flag.x});
}

void AddState(FedToken name) {
  const std::string& text = Field(name, 80);
  if (P().states.size() >= kFedMaxStates) {
    FedRefuse("plus de 32 \xE9tats");
    return;
  }
  P().states.push_back(text);
}

/* Starts a representation of the given type; the caller fills its numbers. Past the capacity
   the record is refused and the numbers go to a scratch entry that is never returned. */
FedRepr& AddRepr(FedToken label, const char* type, FedToken nbc, FedToken text) {
  static FedRepr overflow;
  if (P().reprs.size() >= kFedMaxReprs) {
    FedRefuse("plus de 100 repr\xE9sentations");
    overflow = FedRepr{};
    return overflow;
  }
  FedRepr& r = P().reprs.emplace_back();
  r.label = Field(label, 80);
  r.typeName = type;
  r.nbc = nbc.x;
  r.text = Field(text, 82);
  return r;
}

void AddListNumber(FedToken number) {
  if (P().list.size() >= kFedMaxList) {
    FedRefuse("plus de 104 num\xE9ros");
    return;
  }
  P().list.push_back(number.x);
}

/* Number, component name, object name and dates of an object header (kinds 3 to 6). */
void SetObjectHead(FedToken number, FedToken component, FedToken object, FedToken dates) {
  FedRecord& r = P().record;
  r.number = number.x;
  r.component = Field(component, 80);
  r.object = Field(object, 82);
  SetDates(dates);
}

}  // namespace
}

%token ETAT SCHEMA_NAME ED SYMB SYMB3D NL NODE ARC FACE
%token FILSPERE SPLRELAT GRAPHDBS GRAPHDEP GRAPHARR RELNONDEF
%token NOEUDINI NOEUDFIN FACGAUCH FACDROIT REPRESPA
%token SEC SEC3D ETATREF REPR_LABEL POINT
%token TL TL3D CT RC TC NC DS DS3D SG SV SS SS3D NG DF
%token DATES TRAILER INT WORD TEXT EMPTY
%token BAD  /* what no rule of the scanner reads: never part of a record */

%%

record
  : %empty
  | ETAT WORD INT {
      P().kind = kFedState;
      P().record.name = Field($2, 83);
      P().record.number = $3.x;
    }
  | SCHEMA_NAME INT INT DATES {
      P().kind = kFedSchema;
      P().record.name = Field($1, 83);
      P().record.length = $2.x;
      P().record.height = $3.x;
      SetDates($4);
    }
  | ed_head sections1 states reprs { P().kind = kFedLineObject; }
  | symb_head sections states reprs { P().kind = kFedSymbol; }
  | symb3d_head sections states reprs { P().kind = kFedSymbol3D; }
  | nl_head states reprs { P().kind = kFedNonGraphic; }
  | node_head INT INT DATES {
      P().record.x = $2.x;
      P().record.y = $3.x;
      SetDates($4);
    }
  | node_head INT INT INT DATES {
      P().record.x = $2.x;
      P().record.y = $3.x;
      P().record.z = $4.x;
      SetDates($5);
    }
  | ARC INT WORD DATES sections1 {
      P().kind = kFedArc;
      P().record.number = $2.x;
      P().record.component = Field($3, 80);
      SetDates($4);
    }
  | FACE INT WORD DATES {
      P().kind = kFedFace;
      P().record.number = $2.x;
      P().record.component = Field($3, 80);
      SetDates($4);
    }
  | FILSPERE INT INT {
      P().kind = kFedFilsPere;
      P().record.first = $2.x;
      P().record.second = $3.x;
    }
  | relation INT INT value {
      P().kind = $1.x;
      P().record.first = $2.x;
      P().record.second = $3.x;
      P().record.relationText = Field($4, 83);
    }
  | link INT INT {
      P().kind = $1.x;
      P().record.first = $2.x;
      P().record.second = $3.x;
    }
  | REPRESPA INT list {
      P().kind = kFedRepresPa;
      P().record.first = $2.x;
    }
  ;

ed_head
  : ED INT WORD optional DATES trailer { SetObjectHead($2, $3, $4, $5); }
  ;
symb_head
  : SYMB INT WORD optional INT INT INT DATES trailer {
      SetObjectHead($2, $3, $4, $8);
      P().record.x = $5.x;
      P().record.y = $6.x;
      P().record.orientation = $7.x;
    }
  ;
symb3d_head
  : SYMB3D INT WORD optional INT INT INT INT DATES trailer {
      SetObjectHead($2, $3, $4, $9);
      P().record.x = $5.x;
      P().record.y = $6.x;
      P().record.z = $7.x;
      P().record.orientation = $8.x;
    }
  ;
nl_head
  : NL INT WORD optional DATES trailer { SetObjectHead($2, $3, $4, $5); }
  ;
node_head
  : NODE INT WORD {
      P().kind = kFedNode;
      P().record.number = $2.x;
      P().record.component = Field($3, 80);
    }
  ;

optional: EMPTY | WORD | INT ;
value: INT | WORD | TEXT ;

trailer
  : %empty
  | TRAILER { P().record.schemaField = Field($1, 83); }
  ;

relation
  : SPLRELAT { $$.x = kFedSplRelat; }
  | GRAPHDBS { $$.x = kFedGraphDbs; }
  | GRAPHDEP { $$.x = kFedGraphDep; }
  | GRAPHARR { $$.x = kFedGraphArr; }
  | RELNONDEF { $$.x = kFedRelNonDef; }
  ;
link
  : NOEUDINI { $$.x = kFedNoeudIni; }
  | NOEUDFIN { $$.x = kFedNoeudFin; }
  | FACGAUCH { $$.x = kFedFacGauch; }
  | FACDROIT { $$.x = kFedFacDroit; }
  ;

sections1: section | sections1 section ;
sections: %empty | sections section ;

section
  : SEC INT INT points INT INT INT INT {
      AddPoint($5.x, $6.x, 0);
      AddSection($2, $3, $7, $8);
    }
  | SEC3D INT INT points INT INT INT INT INT {
      AddPoint($5.x, $6.x, $7.x);
      AddSection($2, $3, $8, $9);
    }
  ;
points
  : POINT { AddPoint($1.x, $1.y, $1.z); }
  | points POINT { AddPoint($2.x, $2.y, $2.z); }
  ;

states: %empty | states ETATREF WORD { AddState($3); } ;

reprs: %empty | reprs repr ;

repr
  : REPR_LABEL TL INT INT INT RC TC value {
      FedRepr& r = AddRepr($1, "TL", $2, $8);
      r.x = $3.x; r.y = $4.x; r.orientation = $5.x; r.rc = $6.x; r.tc = $7.x;
    }
  | REPR_LABEL TL3D INT INT INT INT RC TC value {
      FedRepr& r = AddRepr($1, "TL3D", $2, $9);
      r.x = $3.x; r.y = $4.x; r.z = $5.x; r.orientation = $6.x; r.rc = $7.x; r.tc = $8.x;
    }
  | REPR_LABEL CT NC RC TC INT value {
      FedRepr& r = AddRepr($1, "CT", $2, $7);
      r.nc = $3.x; r.rc = $4.x; r.tc = $5.x; r.orientation = $6.x;
    }
  | REPR_LABEL DS INT INT INT INT INT INT INT RC TC SG SV value {
      FedRepr& r = AddRepr($1, "DS", $2, $14);
      r.x = $3.x; r.y = $4.x; r.orientation = $5.x;
      r.startX = $6.x; r.startY = $7.x; r.endX = $8.x; r.endY = $9.x;
      r.rc = $10.x; r.tc = $11.x; r.sg = $12.x; r.sv = $13.x;
    }
  | REPR_LABEL DS3D INT INT INT INT INT INT INT INT RC TC SG SV value {
      FedRepr& r = AddRepr($1, "DS3D", $2, $15);
      r.x = $3.x; r.y = $4.x; r.z = $5.x; r.orientation = $6.x;
      r.startX = $7.x; r.startY = $8.x; r.endX = $9.x; r.endY = $10.x;
      r.rc = $11.x; r.tc = $12.x; r.sg = $13.x; r.sv = $14.x;
    }
  | REPR_LABEL SS INT INT INT RC TC SG SV value {
      FedRepr& r = AddRepr($1, "SS", $2, $10);
      r.x = $3.x; r.y = $4.x; r.orientation = $5.x;
      r.rc = $6.x; r.tc = $7.x; r.sg = $8.x; r.sv = $9.x;
    }
  | REPR_LABEL SS3D INT INT INT INT RC TC SG SV value {
      FedRepr& r = AddRepr($1, "SS3D", $2, $11);
      r.x = $3.x; r.y = $4.x; r.z = $5.x; r.orientation = $6.x;
      r.rc = $7.x; r.tc = $8.x; r.sg = $9.x; r.sv = $10.x;
    }
  | REPR_LABEL NG value { AddRepr($1, "NG", $2, $3); }
  | REPR_LABEL DF value { AddRepr($1, "DF", $2, $3); }
  ;

list: INT { AddListNumber($1); } | list INT { AddListNumber($2); } ;

%%

void fedyyerror(const char* message) {
  /* Bison names its own full stack "memory exhausted": the process's memory is not short. */
  FedSyntaxError(std::string_view(message) == "memory exhausted" ? "pile de l'analyseur pleine"
                                                                 : "erreur de syntaxe");
}
