#!/usr/bin/env python3
"""Writes cadastre.par, the parameter file of the real-sheet suite, from one sheet's dictionary and
schema: cadastre_par.py <folder>/EDZC01 cadastre.par (the sheets share their model); with --part,
cadastrep.par, a part of that model. Attribute widths hold the widest value of every sheet in the
folder (the sheets' ORI values are wider than their own schema says)."""
import glob, os, sys, unicodedata

# Each object type: its schema name, dictionary code, definition, kind and mapped attributes.
objs = [
 ("PARCELLE_id","H_11_4_0","Parcelle","ARE",["IDU","TEX","SUPF","INDP","COAR"]),
 ("SUBDFISC_id","H_11_5_0","Subdivision fiscale","ARE",["TEX"]),
 ("BATIMENT_id","E_2_1_0","Batiment","ARE",["DUR","TEX"]),
 ("SECTION_id","H_11_1_0","Section","ARE",["IDU","TEX"]),
 ("SUBDSECT_id","H_11_2_0","Subdivision de section","ARE",["IDU","COPL","QUPL","INP","DIS","EOR","DEDI","ICL","DRED"]),
 ("COMMUNE_id","H_1_6_0","Commune","ARE",["IDU","TEX2"]),
 ("LIEUDIT_id","H_1_7_0","Lieu-dit","ARE",["TEX"]+["TEX%d"%i for i in range(2,11)]),
 ("TRONROUTE_id","A_1_0_0","Troncon de route","ARE",["RCAD","TEX"]+["TEX%d"%i for i in range(2,11)]),
 ("TRONFLUV_id","D_1_0_8","Troncon de cours d'eau","ARE",["TEX"]+["TEX%d"%i for i in range(2,11)]),
 ("ZONCOMMUNI_id","A_1_0_5","Zone de communication","LIN",["TEX"]+["TEX%d"%i for i in range(2,11)]),
 ("TSURF_id","Z_1_0_3","Objet surfacique","ARE",["SYM","TEX"]),
 ("TLINE_id","Z_1_0_2","Objet lineaire","LIN",["SYM","TEX"]),
 ("TPOINT_id","Z_1_0_1","Objet ponctuel","PCT",["SYM","TEX","ORI"]),
 ("NUMVOIE_id","H_11_8_0","Numero de voie","PCT",["TEX"]),
 ("VOIEP_id","H_11_7_0","Voie privee","PCT",["TEX"]),
 ("BORNE_id","I_2_4_0","Borne","PCT",[]),
 ("CROIX_id","I_2_4_2","Croix","PCT",[]),
 ("BOULON_id","I_2_4_1","Boulon","PCT",["ORI"]),
 ("SYMBLIM_id","Z_1_0_1","Symbole de limite","PCT",["SYM","ORI"]),
 ("PTCANV_id","I_1_0_0","Point de canevas","PCT",["IDU","CAN","MAP","PALT","PPLN","SYM","ORI"]),
 ("CHARGE_id","H_11_6_0","Charge","ARE",["TEX"]),
]
def blocks(path):
    out=[]; cur=None
    for line in open(path,'rb').read().decode('latin1').replace('\r','').split('\n'):
        if line.startswith('RTYSA'):
            cur={'_t':line.split(':',1)[1],'_l':[]}; out.append(cur)
        elif cur is not None and len(line)>7 and line[7]==':':
            cur['_l'].append((line[:3],line[8:]))
    return out
d=sys.argv[1]
# With --part: parcels (IDU and TEX), buildings (DUR), communication zones (TEX to TEX7) and
# boundary stones only, the other types and attributes left to the translator's notices.
if '--part' in sys.argv[3:]:
    keep={'PARCELLE_id':['IDU','TEX'],'BATIMENT_id':['DUR'],'ZONCOMMUNI_id':['TEX']+['TEX%d'%i for i in range(2,8)],'BORNE_id':[]}
    objs=[o[:4]+(keep[o[0]],) for o in objs if o[0] in keep]
dic={}
for b in blocks(d+'SE.DIC'):
    if b['_t']!='DIA': continue
    f=dict(b['_l']); vals=[]
    l=b['_l']
    for i,(k,v) in enumerate(l):
        if k=='AVL': vals.append((v,[vv for kk,vv in l[i+1:] if kk=='AVD'][0]))
    dic[f['LAB']]=(f['CAT'],f['TYP'],vals)
width={}
for b in blocks(d+'SE.SCD'):
    if b['_t']!='ATT': continue
    f=dict(b['_l'])
    width[f['RID'].replace('_id','')]=(int(f['CAN']), int(f.get('CAD') or 0))
# The values of the sheets in the folder: the widest, and the most decimals, per attribute.
widest={}
for vec in glob.glob(os.path.join(os.path.dirname(d) or '.','ED*.VEC')):
    attr=None
    for line in open(vec,'rb').read().decode('latin1').replace('\r','').split('\n'):
        if line.startswith('ATPCP'): attr=line.split(';')[-1].replace('_id','')
        elif line.startswith('ATV') and attr:
            v=line[8:]; w,dec=widest.get(attr,(0,0))
            widest[attr]=(max(w,len(v)),max(dec,len(v.split('.')[1]) if '.' in v else 0)); attr=None
for a,(w,dec) in widest.items():
    if a in width: width[a]=(max(width[a][0],w),max(width[a][1],dec))
# A pre-coded value's label as FED can hold it, as the translator writes it: each byte outside the
# FED text class its nearest byte of the class, at most 72 bytes. The label then comes back.
CLASS=set(range(0x20,0x7f))-{ord(','),ord(';'),ord('@')}|{224,225,226,228,231,232,233,234,235,236,237,238,239,242,243,244,246,249,250,251,252,253,255}
def fed(t):
    out=''
    for c in t:
        if ord(c) in CLASS: out+=c
        elif c in '\u00ba\u00b0': out+='o'
        elif c.isalpha(): out+=(unicodedata.normalize('NFD',c)[0] if unicodedata.normalize('NFD',c)[0].isascii() else ' ')
        else: out+=' '
    return out[:72]
used=[]
for o in objs:
    for a in o[4]:
        if a not in used: used.append(a)
textual=lambda a: a.startswith('TEX')
# The commune's name is never placed on the sheets: a value, not a label.
placed=lambda o,a: textual(a) and o[0]!='COMMUNE_id'
P=[]
if '--part' in sys.argv[3:]:
    P.append('* Part of the cadastral model only (cadastre_par.py --part): see cadastre.par.')
P.append('* Parameters of the real-sheet suite: the objects and attributes of the cadastral model')
P.append('* of the digital cadastral plan, each object type a component, its texts (TEX to TEX10)')
P.append('* placed labels but the commune name (never placed on the sheets), its other attributes')
P.append('* values; a line of several arcs is one record. Written by cadastre_par.py beside this')
P.append('* file from the sheets\' dictionary and schema, pre-coded values as the dictionary has them')
P.append('* written as FED can hold them (its text class, 72 bytes), widths holding every value.')
P.append('GENERAL : DEBUT ;')
P.append('FMULT : 100, ;')
P.append('DIMCOORD : 2 ;')
P.append('JEU : "8859-1" ;')
P.append('TCAR : 1, 250, 200, 50, "Normal" ;')
P.append('AUTEUR : "Norva" ;')
P.append('DESTINA : "Essais" ;')
P.append('NB_SE_TOPO : 0 ;')
P.append('SYSCOORD : MAP, "LAMB93", "m", 2, , , ;')
P.append('C_MIN : 800000, 6000000, ;')
P.append('C_MAX : 1200000, 7200000, ;')
P.append('GENERAL : FIN ;')
P.append('TAVO : DEBUT ;')
CODES={'PARCELLE_id': 'PA', 'SUBDFISC_id': 'SF', 'BATIMENT_id': 'BA', 'SECTION_id': 'SE', 'SUBDSECT_id': 'SS', 'COMMUNE_id': 'CO', 'LIEUDIT_id': 'LD', 'TRONROUTE_id': 'TR', 'TRONFLUV_id': 'TF', 'ZONCOMMUNI_id': 'ZC', 'TSURF_id': 'TS', 'TLINE_id': 'TL', 'TPOINT_id': 'TP', 'NUMVOIE_id': 'NV', 'VOIEP_id': 'VP', 'BORNE_id': 'BO', 'CROIX_id': 'CR', 'BOULON_id': 'BL', 'SYMBLIM_id': 'SL', 'PTCANV_id': 'PC', 'CHARGE_id': 'CH'}
def dname(o,a): return CODES[o[0]]+'_'+a
def cname(o): return o[0].replace('_id','')[:8]
for o in objs:
    for a in o[4]:
        P.append('DONNEE : %s, %s ;' % (dname(o,a), 'GRP, 5, 1' if placed(o,a) else 'NGR, ,'))
for o in objs:
    data=[dname(o,a) for a in o[4]]
    kind={'ARE':'EDS','LIN':'EDL','PCT':'SYM'}[o[3]]
    P.append('COMPO : %s, %s, , %s ;' % (cname(o), kind, '{ '+', '.join(data)+' }' if data else ''))
P.append('TAVO : FIN ;')
P.append('EDIGEO : DEBUT ;')
for a in used:
    cat,typ,vals=dic[a]
    w,dec=width[a]
    fmt = typ
    line='ATTRI : %s_id, %s, "%s", %s, %s, %d, %s, , , %s, %s ;' % (a,a,a,cat,fmt,w, str(dec) if fmt=='R' else '', '1',
        '{ '+' '.join('%d, "%s",' % (int(c),fed(t)) for c,t in vals).rstrip(',')+' }' if vals else '')
    P.append(line)
for o in objs:
    P.append('OBJET : %s, %s, "%s", %s, %s, ;' % (o[0], o[1], o[2], o[3], '{ '+', '.join(a+'_id' for a in o[4])+' }' if o[4] else ''))
P.append('EDIGEO : FIN ;')
P.append('EQUIV : DEBUT ;')
for o in objs:
    cs=''.join('{ %s, TAG, , , , %s_id, %s, , , , }' % (dname(o,a),a,'TGP' if placed(o,a) else 'TNG') for a in o[4])
    # An object of several arcs is one record with a section per arc, as GDAL gives one feature.
    P.append('EQUIV_CO : %s, %s, %s, %s ;' % (cname(o), o[0], 'SEC' if o[3] == 'LIN' else 'OBJ', cs))
P.append('EQUIV : FIN ;')
open(sys.argv[2],'wb').write(('\n'.join(P)+'\n').encode('latin1'))
