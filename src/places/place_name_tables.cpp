// Region codes with their names (Canada Post, the US Postal Service, FIPS 10-4) and feature designation codes of
// the GeoNames Server, from the public lists. The designations, untranslated, are kept as a data file among the
// resources.
#include <algorithm>
#include <utility>
#include <vector>

#include "core/translate.h"
#include "places/place_names.h"
#include "platform/files.h"

namespace {

// One row of a fixed table, written as literals and not yet translated. Table turns rows into list
// entries, so a change to a table reaches callers after the next InitRegionNames.
struct TRegion {
    // Stands before the "=" of the finished entry, so it must not contain that sign itself. A code
    // has a meaning just within its own table: "CA" is California in States but Canada in
    // Countries, and "GA" is Georgia in one and The Gambia in the other. Callers therefore have to
    // know which table a code came from.
    const char* Code;
    // Pairs a text identifier with the English name. The state and province identifiers are
    // numbered in steps of ten, while those of the countries end in the country's code, so a
    // changed country code means changing the identifier in the same row as well.
    TText Name;
};

/// Entries "code=name" in the current language, the form of a value map.
template <std::size_t N>
QStringList Table(const TRegion (&regions)[N]) {
    // Entries keep the order of the array; nothing is sorted here. A list that should appear in
    // another order has to be reordered in the array or by its user.
    QStringList table;
    // N is deduced from the array, so a row can be added or removed without changing a count
    // anywhere, and the list gets its space in one step.
    table.reserve(N);
    // Code and name are joined without spaces around the sign: the row "NF" gives
    // "NF=Newfoundland" when the language is English. The translation happens at this moment, so
    // the finished entry is plain text that does not follow a later change of language.
    for (const TRegion& region : regions) table.append(QString(region.Code) + "=" + Translate(region.Name));
    return table;
}

// Runs from east to west with the two territories at the end, not by code or name. Table keeps
// this order, so the first entry is the one for NF and the last the one for NT. The names are in
// mixed case, unlike those of the other two tables, which are in capitals.
const TRegion Canada[] = {{"NF", TText{"C00010", "Newfoundland"}}, {"PE", TText{"C00020", "Prince Edward Island"}},
                          {"NS", TText{"C00030", "Nova Scotia"}},  {"NB", TText{"C00040", "New Brunswick"}},
                          {"QC", TText{"C00050", "Quebec"}},       {"ON", TText{"C00060", "Ontario"}},
                          {"MB", TText{"C00070", "Manitoba"}},     {"SK", TText{"C00080", "Saskatchewan"}},
                          {"AB", TText{"C00090", "Alberta"}},      {"BC", TText{"C00100", "British Columbia"}},
                          {"YT", TText{"C00110", "Yukon"}},        {"NT", TText{"C00120", "North West Territories"}}};

// Sorted by English name, not by code: AL for Alabama stands before AK for Alaska. A binary search
// by code would therefore fail on this table, and a translated list is not in alphabetical order
// of its translated names. Besides the states it holds the District of Columbia and island areas
// such as Guam and Palau, so its length is not the number of states.
const TRegion States[] = {{"AL", TText{"U00010", "ALABAMA"}},
                          {"AK", TText{"U00020", "ALASKA"}},
                          {"AS", TText{"U00030", "AMERICAN SAMOA"}},
                          {"AZ", TText{"U00040", "ARIZONA"}},
                          {"AR", TText{"U00050", "ARKANSAS"}},
                          {"CA", TText{"U00060", "CALIFORNIA"}},
                          {"CO", TText{"U00070", "COLORADO"}},
                          {"CT", TText{"U00080", "CONNECTICUT"}},
                          {"DE", TText{"U00090", "DELAWARE"}},
                          {"DC", TText{"U00100", "DISTRICT OF COLUMBIA"}},
                          {"FM", TText{"U00110", "FEDERATED STATES OF MICRONESIA"}},
                          {"FL", TText{"U00120", "FLORIDA"}},
                          {"GA", TText{"U00130", "GEORGIA"}},
                          {"GU", TText{"U00140", "GUAM"}},
                          {"HI", TText{"U00150", "HAWAII"}},
                          {"ID", TText{"U00160", "IDAHO"}},
                          {"IL", TText{"U00170", "ILLINOIS"}},
                          {"IN", TText{"U00180", "INDIANA"}},
                          {"IA", TText{"U00190", "IOWA"}},
                          {"KS", TText{"U00200", "KANSAS"}},
                          {"KY", TText{"U00210", "KENTUCKY"}},
                          {"LA", TText{"U00220", "LOUISIANA"}},
                          {"ME", TText{"U00230", "MAINE"}},
                          {"MH", TText{"U00240", "MARSHALL ISLANDS"}},
                          {"MD", TText{"U00250", "MARYLAND"}},
                          {"MA", TText{"U00260", "MASSACHUSETTS"}},
                          {"MI", TText{"U00270", "MICHIGAN"}},
                          {"MN", TText{"U00280", "MINNESOTA"}},
                          {"MS", TText{"U00290", "MISSISSIPPI"}},
                          {"MO", TText{"U00300", "MISSOURI"}},
                          {"MT", TText{"U00310", "MONTANA"}},
                          {"NE", TText{"U00320", "NEBRASKA"}},
                          {"NV", TText{"U00330", "NEVADA"}},
                          {"NH", TText{"U00340", "NEW HAMPSHIRE"}},
                          {"NJ", TText{"U00350", "NEW JERSEY"}},
                          {"NM", TText{"U00360", "NEW MEXICO"}},
                          {"NY", TText{"U00370", "NEW YORK"}},
                          {"NC", TText{"U00380", "NORTH CAROLINA"}},
                          {"ND", TText{"U00390", "NORTH DAKOTA"}},
                          {"MP", TText{"U00400", "NORTHERN MARIANA ISLANDS"}},
                          {"OH", TText{"U00410", "OHIO"}},
                          {"OK", TText{"U00420", "OKLAHOMA"}},
                          {"OR", TText{"U00430", "OREGON"}},
                          {"PW", TText{"U00440", "PALAU"}},
                          {"PA", TText{"U00450", "PENNSYLVANIA"}},
                          {"PR", TText{"U00460", "PUERTO RICO"}},
                          {"RI", TText{"U00470", "RHODE ISLAND"}},
                          {"SC", TText{"U00480", "SOUTH CAROLINA"}},
                          {"SD", TText{"U00490", "SOUTH DAKOTA"}},
                          {"TN", TText{"U00500", "TENNESSEE"}},
                          {"TX", TText{"U00510", "TEXAS"}},
                          {"UT", TText{"U00520", "UTAH"}},
                          {"VT", TText{"U00530", "VERMONT"}},
                          {"VI", TText{"U00540", "VIRGIN ISLANDS"}},
                          {"VA", TText{"U00550", "VIRGINIA"}},
                          {"WA", TText{"U00560", "WASHINGTON"}},
                          {"WV", TText{"U00570", "WEST VIRGINIA"}},
                          {"WI", TText{"U00580", "WISCONSIN"}},
                          {"WY", TText{"U00590", "WYOMING"}}};

// The FIPS 10-4 list of countries, dependencies and areas of special sovereignty, with the codes that files of
// other years still carry, and the undersea features of the gazetteer.
const TRegion Countries[] = {{"AF", TText{"Places.Country.AF", "AFGHANISTAN"}},
                             {"AX", TText{"Places.Country.AX", "AKROTIRI"}},
                             {"AL", TText{"Places.Country.AL", "ALBANIA"}},
                             {"AG", TText{"Places.Country.AG", "ALGERIA"}},
                             {"AQ", TText{"Places.Country.AQ", "AMERICAN SAMOA"}},
                             {"AN", TText{"Places.Country.AN", "ANDORRA"}},
                             {"AO", TText{"Places.Country.AO", "ANGOLA"}},
                             {"AV", TText{"Places.Country.AV", "ANGUILLA"}},
                             {"AY", TText{"Places.Country.AY", "ANTARCTICA"}},
                             {"AC", TText{"Places.Country.AC", "ANTIGUA AND BARBUDA"}},
                             {"AR", TText{"Places.Country.AR", "ARGENTINA"}},
                             {"AM", TText{"Places.Country.AM", "ARMENIA"}},
                             {"AA", TText{"Places.Country.AA", "ARUBA"}},
                             {"AT", TText{"Places.Country.AT", "ASHMORE AND CARTIER ISLANDS"}},
                             {"AS", TText{"Places.Country.AS", "AUSTRALIA"}},
                             {"AU", TText{"Places.Country.AU", "AUSTRIA"}},
                             {"AJ", TText{"Places.Country.AJ", "AZERBAIJAN"}},
                             {"BF", TText{"Places.Country.BF", "BAHAMAS, THE"}},
                             {"BA", TText{"Places.Country.BA", "BAHRAIN"}},
                             {"FQ", TText{"Places.Country.FQ", "BAKER ISLAND"}},
                             {"BG", TText{"Places.Country.BG", "BANGLADESH"}},
                             {"BB", TText{"Places.Country.BB", "BARBADOS"}},
                             {"BS", TText{"Places.Country.BS", "BASSAS DA INDIA"}},
                             {"BO", TText{"Places.Country.BO", "BELARUS"}},
                             {"BE", TText{"Places.Country.BE", "BELGIUM"}},
                             {"BH", TText{"Places.Country.BH", "BELIZE"}},
                             {"BN", TText{"Places.Country.BN", "BENIN"}},
                             {"BD", TText{"Places.Country.BD", "BERMUDA"}},
                             {"BT", TText{"Places.Country.BT", "BHUTAN"}},
                             {"BL", TText{"Places.Country.BL", "BOLIVIA"}},
                             {"BK", TText{"Places.Country.BK", "BOSNIA AND HERZEGOVINA"}},
                             {"BC", TText{"Places.Country.BC", "BOTSWANA"}},
                             {"BV", TText{"Places.Country.BV", "BOUVET ISLAND"}},
                             {"BR", TText{"Places.Country.BR", "BRAZIL"}},
                             {"IO", TText{"Places.Country.IO", "BRITISH INDIAN OCEAN TERRITORY"}},
                             {"VI", TText{"Places.Country.VI", "BRITISH VIRGIN ISLANDS"}},
                             {"BX", TText{"Places.Country.BX", "BRUNEI"}},
                             {"BU", TText{"Places.Country.BU", "BULGARIA"}},
                             {"UV", TText{"Places.Country.UV", "BURKINA FASO"}},
                             {"BM", TText{"Places.Country.BM", "BURMA"}},
                             {"BY", TText{"Places.Country.BY", "BURUNDI"}},
                             {"CB", TText{"Places.Country.CB", "CAMBODIA"}},
                             {"CM", TText{"Places.Country.CM", "CAMEROON"}},
                             {"CA", TText{"Places.Country.CA", "CANADA"}},
                             {"CV", TText{"Places.Country.CV", "CAPE VERDE"}},
                             {"CJ", TText{"Places.Country.CJ", "CAYMAN ISLANDS"}},
                             {"CT", TText{"Places.Country.CT", "CENTRAL AFRICAN REPUBLIC"}},
                             {"CD", TText{"Places.Country.CD", "CHAD"}},
                             {"CI", TText{"Places.Country.CI", "CHILE"}},
                             {"CH", TText{"Places.Country.CH", "CHINA"}},
                             {"KT", TText{"Places.Country.KT", "CHRISTMAS ISLAND"}},
                             {"IP", TText{"Places.Country.IP", "CLIPPERTON ISLAND"}},
                             {"CK", TText{"Places.Country.CK", "COCOS (KEELING) ISLANDS"}},
                             {"CO", TText{"Places.Country.CO", "COLOMBIA"}},
                             {"CN", TText{"Places.Country.CN", "COMOROS"}},
                             {"CF", TText{"Places.Country.CF", "CONGO"}},
                             {"CG", TText{"Places.Country.CG", "CONGO, DEMOCRATIC REPUBLIC OF THE"}},
                             {"CW", TText{"Places.Country.CW", "COOK ISLANDS"}},
                             {"CR", TText{"Places.Country.CR", "CORAL SEA ISLANDS"}},
                             {"CS", TText{"Places.Country.CS", "COSTA RICA"}},
                             {"IV", TText{"Places.Country.IV", "COTE D'IVOIRE"}},
                             {"HR", TText{"Places.Country.HR", "CROATIA"}},
                             {"CU", TText{"Places.Country.CU", "CUBA"}},
                             {"UC", TText{"Places.Country.UC", "CURACAO"}},
                             {"CY", TText{"Places.Country.CY", "CYPRUS"}},
                             {"EZ", TText{"Places.Country.EZ", "CZECH REPUBLIC"}},
                             {"DA", TText{"Places.Country.DA", "DENMARK"}},
                             {"DX", TText{"Places.Country.DX", "DHEKELIA"}},
                             {"DJ", TText{"Places.Country.DJ", "DJIBOUTI"}},
                             {"DO", TText{"Places.Country.DO", "DOMINICA"}},
                             {"DR", TText{"Places.Country.DR", "DOMINICAN REPUBLIC"}},
                             {"EC", TText{"Places.Country.EC", "ECUADOR"}},
                             {"EG", TText{"Places.Country.EG", "EGYPT"}},
                             {"ES", TText{"Places.Country.ES", "EL SALVADOR"}},
                             {"EK", TText{"Places.Country.EK", "EQUATORIAL GUINEA"}},
                             {"ER", TText{"Places.Country.ER", "ERITREA"}},
                             {"EN", TText{"Places.Country.EN", "ESTONIA"}},
                             {"ET", TText{"Places.Country.ET", "ETHIOPIA"}},
                             {"EU", TText{"Places.Country.EU", "EUROPA ISLAND"}},
                             {"FK", TText{"Places.Country.FK", "FALKLAND ISLANDS (ISLAS MALVINAS)"}},
                             {"FO", TText{"Places.Country.FO", "FAROE ISLANDS"}},
                             {"FJ", TText{"Places.Country.FJ", "FIJI"}},
                             {"FI", TText{"Places.Country.FI", "FINLAND"}},
                             {"FR", TText{"Places.Country.FR", "FRANCE"}},
                             {"FG", TText{"Places.Country.FG", "FRENCH GUIANA"}},
                             {"FP", TText{"Places.Country.FP", "FRENCH POLYNESIA"}},
                             {"FS", TText{"Places.Country.FS", "FRENCH SOUTHERN AND ANTARCTIC LANDS"}},
                             {"GB", TText{"Places.Country.GB", "GABON"}},
                             {"GA", TText{"Places.Country.GA", "GAMBIA, THE"}},
                             {"GZ", TText{"Places.Country.GZ", "GAZA STRIP"}},
                             {"GG", TText{"Places.Country.GG", "GEORGIA"}},
                             {"GM", TText{"Places.Country.GM", "GERMANY"}},
                             {"GH", TText{"Places.Country.GH", "GHANA"}},
                             {"GI", TText{"Places.Country.GI", "GIBRALTAR"}},
                             {"GO", TText{"Places.Country.GO", "GLORIOSO ISLANDS"}},
                             {"GR", TText{"Places.Country.GR", "GREECE"}},
                             {"GL", TText{"Places.Country.GL", "GREENLAND"}},
                             {"GJ", TText{"Places.Country.GJ", "GRENADA"}},
                             {"GP", TText{"Places.Country.GP", "GUADELOUPE"}},
                             {"GQ", TText{"Places.Country.GQ", "GUAM"}},
                             {"GT", TText{"Places.Country.GT", "GUATEMALA"}},
                             {"GK", TText{"Places.Country.GK", "GUERNSEY"}},
                             {"GV", TText{"Places.Country.GV", "GUINEA"}},
                             {"PU", TText{"Places.Country.PU", "GUINEA-BISSAU"}},
                             {"GY", TText{"Places.Country.GY", "GUYANA"}},
                             {"HA", TText{"Places.Country.HA", "HAITI"}},
                             {"HM", TText{"Places.Country.HM", "HEARD ISLAND AND MCDONALD ISLANDS"}},
                             {"VT", TText{"Places.Country.VT", "HOLY SEE (VATICAN CITY)"}},
                             {"HO", TText{"Places.Country.HO", "HONDURAS"}},
                             {"HK", TText{"Places.Country.HK", "HONG KONG"}},
                             {"HQ", TText{"Places.Country.HQ", "HOWLAND ISLAND"}},
                             {"HU", TText{"Places.Country.HU", "HUNGARY"}},
                             {"IC", TText{"Places.Country.IC", "ICELAND"}},
                             {"IN", TText{"Places.Country.IN", "INDIA"}},
                             {"ID", TText{"Places.Country.ID", "INDONESIA"}},
                             {"IR", TText{"Places.Country.IR", "IRAN"}},
                             {"IZ", TText{"Places.Country.IZ", "IRAQ"}},
                             {"EI", TText{"Places.Country.EI", "IRELAND"}},
                             {"IM", TText{"Places.Country.IM", "ISLE OF MAN"}},
                             {"IS", TText{"Places.Country.IS", "ISRAEL"}},
                             {"IT", TText{"Places.Country.IT", "ITALY"}},
                             {"JM", TText{"Places.Country.JM", "JAMAICA"}},
                             {"JN", TText{"Places.Country.JN", "JAN MAYEN"}},
                             {"JA", TText{"Places.Country.JA", "JAPAN"}},
                             {"DQ", TText{"Places.Country.DQ", "JARVIS ISLAND"}},
                             {"JE", TText{"Places.Country.JE", "JERSEY"}},
                             {"JQ", TText{"Places.Country.JQ", "JOHNSTON ATOLL"}},
                             {"JO", TText{"Places.Country.JO", "JORDAN"}},
                             {"JU", TText{"Places.Country.JU", "JUAN DE NOVA ISLAND"}},
                             {"KZ", TText{"Places.Country.KZ", "KAZAKHSTAN"}},
                             {"KE", TText{"Places.Country.KE", "KENYA"}},
                             {"KQ", TText{"Places.Country.KQ", "KINGMAN REEF"}},
                             {"KR", TText{"Places.Country.KR", "KIRIBATI"}},
                             {"KN", TText{"Places.Country.KN", "KOREA, NORTH"}},
                             {"KS", TText{"Places.Country.KS", "KOREA, SOUTH"}},
                             {"KV", TText{"Places.Country.KV", "KOSOVO"}},
                             {"KU", TText{"Places.Country.KU", "KUWAIT"}},
                             {"KG", TText{"Places.Country.KG", "KYRGYZSTAN"}},
                             {"LA", TText{"Places.Country.LA", "LAOS"}},
                             {"LG", TText{"Places.Country.LG", "LATVIA"}},
                             {"LE", TText{"Places.Country.LE", "LEBANON"}},
                             {"LT", TText{"Places.Country.LT", "LESOTHO"}},
                             {"LI", TText{"Places.Country.LI", "LIBERIA"}},
                             {"LY", TText{"Places.Country.LY", "LIBYA"}},
                             {"LS", TText{"Places.Country.LS", "LIECHTENSTEIN"}},
                             {"LH", TText{"Places.Country.LH", "LITHUANIA"}},
                             {"LU", TText{"Places.Country.LU", "LUXEMBOURG"}},
                             {"MC", TText{"Places.Country.MC", "MACAU"}},
                             {"MK", TText{"Places.Country.MK", "MACEDONIA"}},
                             {"MA", TText{"Places.Country.MA", "MADAGASCAR"}},
                             {"MI", TText{"Places.Country.MI", "MALAWI"}},
                             {"MY", TText{"Places.Country.MY", "MALAYSIA"}},
                             {"MV", TText{"Places.Country.MV", "MALDIVES"}},
                             {"ML", TText{"Places.Country.ML", "MALI"}},
                             {"MT", TText{"Places.Country.MT", "MALTA"}},
                             {"RM", TText{"Places.Country.RM", "MARSHALL ISLANDS"}},
                             {"MB", TText{"Places.Country.MB", "MARTINIQUE"}},
                             {"MR", TText{"Places.Country.MR", "MAURITANIA"}},
                             {"MP", TText{"Places.Country.MP", "MAURITIUS"}},
                             {"MF", TText{"Places.Country.MF", "MAYOTTE"}},
                             {"MX", TText{"Places.Country.MX", "MEXICO"}},
                             {"FM", TText{"Places.Country.FM", "MICRONESIA, FEDERATED STATES OF"}},
                             {"MQ", TText{"Places.Country.MQ", "MIDWAY ISLANDS"}},
                             {"MD", TText{"Places.Country.MD", "MOLDOVA"}},
                             {"MN", TText{"Places.Country.MN", "MONACO"}},
                             {"MG", TText{"Places.Country.MG", "MONGOLIA"}},
                             {"MJ", TText{"Places.Country.MJ", "MONTENEGRO"}},
                             {"MH", TText{"Places.Country.MH", "MONTSERRAT"}},
                             {"MO", TText{"Places.Country.MO", "MOROCCO"}},
                             {"MZ", TText{"Places.Country.MZ", "MOZAMBIQUE"}},
                             {"WA", TText{"Places.Country.WA", "NAMIBIA"}},
                             {"NR", TText{"Places.Country.NR", "NAURU"}},
                             {"BQ", TText{"Places.Country.BQ", "NAVASSA ISLAND"}},
                             {"NP", TText{"Places.Country.NP", "NEPAL"}},
                             {"NL", TText{"Places.Country.NL", "NETHERLANDS"}},
                             {"NT", TText{"Places.Country.NT", "NETHERLANDS ANTILLES"}},
                             {"NC", TText{"Places.Country.NC", "NEW CALEDONIA"}},
                             {"NZ", TText{"Places.Country.NZ", "NEW ZEALAND"}},
                             {"NU", TText{"Places.Country.NU", "NICARAGUA"}},
                             {"NG", TText{"Places.Country.NG", "NIGER"}},
                             {"NI", TText{"Places.Country.NI", "NIGERIA"}},
                             {"NE", TText{"Places.Country.NE", "NIUE"}},
                             {"NF", TText{"Places.Country.NF", "NORFOLK ISLAND"}},
                             {"CQ", TText{"Places.Country.CQ", "NORTHERN MARIANA ISLANDS"}},
                             {"NO", TText{"Places.Country.NO", "NORWAY"}},
                             {"MU", TText{"Places.Country.MU", "OMAN"}},
                             {"PK", TText{"Places.Country.PK", "PAKISTAN"}},
                             {"PS", TText{"Places.Country.PS", "PALAU"}},
                             {"LQ", TText{"Places.Country.LQ", "PALMYRA ATOLL"}},
                             {"PM", TText{"Places.Country.PM", "PANAMA"}},
                             {"PP", TText{"Places.Country.PP", "PAPUA NEW GUINEA"}},
                             {"PF", TText{"Places.Country.PF", "PARACEL ISLANDS"}},
                             {"PA", TText{"Places.Country.PA", "PARAGUAY"}},
                             {"PE", TText{"Places.Country.PE", "PERU"}},
                             {"RP", TText{"Places.Country.RP", "PHILIPPINES"}},
                             {"PC", TText{"Places.Country.PC", "PITCAIRN ISLANDS"}},
                             {"PL", TText{"Places.Country.PL", "POLAND"}},
                             {"PO", TText{"Places.Country.PO", "PORTUGAL"}},
                             {"RQ", TText{"Places.Country.RQ", "PUERTO RICO"}},
                             {"QA", TText{"Places.Country.QA", "QATAR"}},
                             {"RE", TText{"Places.Country.RE", "REUNION"}},
                             {"RO", TText{"Places.Country.RO", "ROMANIA"}},
                             {"RS", TText{"Places.Country.RS", "RUSSIA"}},
                             {"RW", TText{"Places.Country.RW", "RWANDA"}},
                             {"TB", TText{"Places.Country.TB", "SAINT BARTHELEMY"}},
                             {"SH", TText{"Places.Country.SH", "SAINT HELENA"}},
                             {"SC", TText{"Places.Country.SC", "SAINT KITTS AND NEVIS"}},
                             {"ST", TText{"Places.Country.ST", "SAINT LUCIA"}},
                             {"RN", TText{"Places.Country.RN", "SAINT MARTIN"}},
                             {"SB", TText{"Places.Country.SB", "SAINT PIERRE AND MIQUELON"}},
                             {"VC", TText{"Places.Country.VC", "SAINT VINCENT AND THE GRENADINES"}},
                             {"WS", TText{"Places.Country.WS", "SAMOA"}},
                             {"SM", TText{"Places.Country.SM", "SAN MARINO"}},
                             {"TP", TText{"Places.Country.TP", "SAO TOME AND PRINCIPE"}},
                             {"SA", TText{"Places.Country.SA", "SAUDI ARABIA"}},
                             {"SG", TText{"Places.Country.SG", "SENEGAL"}},
                             {"RI", TText{"Places.Country.RI", "SERBIA"}},
                             {"YI", TText{"Places.Country.YI", "SERBIA AND MONTENEGRO"}},
                             {"SE", TText{"Places.Country.SE", "SEYCHELLES"}},
                             {"SL", TText{"Places.Country.SL", "SIERRA LEONE"}},
                             {"SN", TText{"Places.Country.SN", "SINGAPORE"}},
                             {"NN", TText{"Places.Country.NN", "SINT MAARTEN"}},
                             {"LO", TText{"Places.Country.LO", "SLOVAKIA"}},
                             {"SI", TText{"Places.Country.SI", "SLOVENIA"}},
                             {"BP", TText{"Places.Country.BP", "SOLOMON ISLANDS"}},
                             {"SO", TText{"Places.Country.SO", "SOMALIA"}},
                             {"SF", TText{"Places.Country.SF", "SOUTH AFRICA"}},
                             {"SX", TText{"Places.Country.SX", "SOUTH GEORGIA AND THE SOUTH SANDWICH ISLANDS"}},
                             {"OD", TText{"Places.Country.OD", "SOUTH SUDAN"}},
                             {"SP", TText{"Places.Country.SP", "SPAIN"}},
                             {"PG", TText{"Places.Country.PG", "SPRATLY ISLANDS"}},
                             {"CE", TText{"Places.Country.CE", "SRI LANKA"}},
                             {"SU", TText{"Places.Country.SU", "SUDAN"}},
                             {"NS", TText{"Places.Country.NS", "SURINAME"}},
                             {"SV", TText{"Places.Country.SV", "SVALBARD"}},
                             {"WZ", TText{"Places.Country.WZ", "SWAZILAND"}},
                             {"SW", TText{"Places.Country.SW", "SWEDEN"}},
                             {"SZ", TText{"Places.Country.SZ", "SWITZERLAND"}},
                             {"SY", TText{"Places.Country.SY", "SYRIA"}},
                             {"TW", TText{"Places.Country.TW", "TAIWAN"}},
                             {"TI", TText{"Places.Country.TI", "TAJIKISTAN"}},
                             {"TZ", TText{"Places.Country.TZ", "TANZANIA"}},
                             {"TH", TText{"Places.Country.TH", "THAILAND"}},
                             {"TT", TText{"Places.Country.TT", "TIMOR-LESTE"}},
                             {"TO", TText{"Places.Country.TO", "TOGO"}},
                             {"TL", TText{"Places.Country.TL", "TOKELAU"}},
                             {"TN", TText{"Places.Country.TN", "TONGA"}},
                             {"TD", TText{"Places.Country.TD", "TRINIDAD AND TOBAGO"}},
                             {"TE", TText{"Places.Country.TE", "TROMELIN ISLAND"}},
                             {"TS", TText{"Places.Country.TS", "TUNISIA"}},
                             {"TU", TText{"Places.Country.TU", "TURKEY"}},
                             {"TX", TText{"Places.Country.TX", "TURKMENISTAN"}},
                             {"TK", TText{"Places.Country.TK", "TURKS AND CAICOS ISLANDS"}},
                             {"TV", TText{"Places.Country.TV", "TUVALU"}},
                             {"UG", TText{"Places.Country.UG", "UGANDA"}},
                             {"UP", TText{"Places.Country.UP", "UKRAINE"}},
                             {"UF", TText{"Places.Country.UF", "UNDERSEA FEATURES"}},
                             {"AE", TText{"Places.Country.AE", "UNITED ARAB EMIRATES"}},
                             {"UK", TText{"Places.Country.UK", "UNITED KINGDOM"}},
                             {"US", TText{"Places.Country.US", "UNITED STATES"}},
                             {"UY", TText{"Places.Country.UY", "URUGUAY"}},
                             {"UZ", TText{"Places.Country.UZ", "UZBEKISTAN"}},
                             {"NH", TText{"Places.Country.NH", "VANUATU"}},
                             {"VE", TText{"Places.Country.VE", "VENEZUELA"}},
                             {"VM", TText{"Places.Country.VM", "VIETNAM"}},
                             {"VQ", TText{"Places.Country.VQ", "VIRGIN ISLANDS"}},
                             {"WQ", TText{"Places.Country.WQ", "WAKE ISLAND"}},
                             {"WF", TText{"Places.Country.WF", "WALLIS AND FUTUNA"}},
                             {"WE", TText{"Places.Country.WE", "WEST BANK"}},
                             {"WI", TText{"Places.Country.WI", "WESTERN SAHARA"}},
                             {"YM", TText{"Places.Country.YM", "YEMEN"}},
                             {"ZA", TText{"Places.Country.ZA", "ZAMBIA"}},
                             {"ZI", TText{"Places.Country.ZI", "ZIMBABWE"}}};

/// The GNS feature designations, one "code<TAB>name" a line, sorted by code for a binary search. Read at first
/// use from the compiled-in resource.
const std::vector<std::pair<QByteArray, QString>>& Designations() {
    // The lambda runs at the first call, and the language makes sure that it runs once even if
    // several threads arrive together. If reading throws, the table stays uninitialised and the
    // next call tries again. Later calls return the finished table without reading the resource.
    static const std::vector<std::pair<QByteArray, QString>> table = [] {
        // Lines are added as they come and are not sorted here. The order that the search in
        // FeatureDesignation relies on has to be present in the data file: ascending by the bytes
        // of the code, with capitals as the search uses them. A line added in the wrong place may
        // not be found and can hide others.
        std::vector<std::pair<QByteArray, QString>> entries;
        // The prefix ":/" names a Qt resource built into the program, so no file on disk is
        // needed. The split is at line feeds alone: a carriage return before one would stay at the
        // end of the name, so the data needs plain line feeds. A line feed at the end of the data
        // yields one more, empty line, which the test below drops.
        for (const QByteArray& line : ReadWholeFile(":/places/feature_designations.tsv").split('\n')) {
            // Gives -1 for a line without a tab. The first tab counts, so a further one would
            // become part of the name.
            const qsizetype tab = line.indexOf('\t');
            // Keeps a line just when at least one character stands before the tab, which skips
            // empty lines, lines without a tab and lines with an empty code. For "PPL", a tab and
            // "populated place", the tab is at 3: left(3) is the code and mid(4) the name. The
            // code stays a byte array, to be compared with the Latin-1 key of the search, while
            // the name is decoded as UTF-8.
            if (tab > 0) entries.emplace_back(line.left(tab), QString::fromUtf8(line.mid(tab + 1)));
        }
        return entries;
    }();
    // The reference stays good until the program ends. As the table is constant after it has been
    // built, lookups from several threads can share it.
    return table;
}

// The three finished lists, filled together so that they are in the same language. InitRegionNames
// assigns them by position, and as the members have one type, swapping two of them here would
// compile and silently hand out the wrong regions.
struct TRegionTables {
    // Built from the Canada array, with "NF" as the code of its first entry and "NT" as that of
    // its last.
    QStringList Canadian;
    // Built from the States array, with "AL" as the code of its first entry and "WY" as that of
    // its last.
    QStringList Us;
    // Built from the Countries array. Inside this struct the name means the list; in
    // InitRegionNames, outside it, the same name means the array of rows.
    QStringList Countries;
};

// Gives access to the one shared set of lists. It can be written through this reference, but
// InitRegionNames is the one function here that does so; the others read from it.
TRegionTables& RegionTables() {
    // Created empty at the first call, so it does not depend on the order in which other global
    // objects are set up. Empty lists mean that InitRegionNames has not run yet, not that anything
    // failed.
    static TRegionTables tables;
    return tables;
}

}  // namespace

// Has to run once the language is chosen and before the region lists are used; until then they are
// empty. Running it again after a change of language replaces the lists with newly translated
// ones. FeatureDesignation does not depend on it, since its names are not translated.
void InitRegionNames() {
    // The right-hand side is built in full before the assignment, so an exception during
    // translation leaves the former lists in place. The order in the braces must match the members
    // of TRegionTables. Nothing locks the lists, so no other thread may be reading them meanwhile.
    RegionTables() = {Table(Canada), Table(States), Table(Countries)};
}

// Returns the shared list itself, not a copy. A reference kept by the caller shows the new texts
// after the next InitRegionNames, but iterators and references to single entries do not outlast
// that call. Whoever needs the old texts should copy the list, which is cheap because Qt shares
// the data until one side changes.
const QStringList& CanadianRegionNames() {
    return RegionTables().Canadian;
}

// Entries have the form "TX=TEXAS" in English, with the postal code in front. The rules on keeping
// the reference are those of CanadianRegionNames.
const QStringList& UsRegionNames() {
    return RegionTables().Us;
}

// The codes are FIPS 10-4, not the ISO codes used for internet domains, and the two must not be
// mixed. Here GM is Germany, CH is China and SZ is Switzerland, whereas in ISO 3166 GM is The
// Gambia and CH is Switzerland. An ISO code looked up in this list can therefore give a wrong
// country rather than no result.
const QStringList& CountryNames() {
    return RegionTables().Countries;
}

// Lets a caller that holds a table kind get the list without knowing the separate functions. The
// result is a reference in each case, with the same lifetime as that of the function it passes on
// to.
const QStringList& RegionNames(TCloRegionTable table) {
    // The function returns a reference, so the case without a table needs an object that outlives
    // the call; a temporary would be gone by the time the caller looked at it.
    static const QStringList none;
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added kind that is not handled here.
    switch (table) {
        case TCloRegionTable::CanadianProvinces: return CanadianRegionNames();
        case TCloRegionTable::UsStates: return UsRegionNames();
        case TCloRegionTable::Countries: return CountryNames();
        // Leaves the switch for the shared return below, so asking for no table gives an empty
        // list and not an error.
        case TCloRegionTable::None: break;
    }
    // Also reached by a value outside the named kinds, such as one cast from a number, so such a
    // value gives an empty list too.
    return none;
}

// Looks up the name for a feature code, in any mix of upper and lower case. An unknown or empty
// code gives an empty string, so the caller has to decide what to show then, for instance the code
// itself. The first call also reads the table and takes longer than later ones.
QString FeatureDesignation(const QString& code) {
    // Brings the code into the form of the table keys, so "ppl" finds PPL. Spaces are not removed:
    // "PPL " with a space at the end is a different key and is not found.
    const QByteArray key = code.toLatin1().toUpper();
    const auto& designations = Designations();
    // Finds the first entry whose code is not less than the key, halving the range at each step.
    // Comparison is by bytes, and a shorter code stands before a longer one that begins with it,
    // as PPL before PPLA. If the data held a code twice, the first of the two lines would be the
    // one used.
    const auto found =
        std::lower_bound(designations.begin(), designations.end(), key,
                         [](const auto& entry, const QByteArray& wanted) { return entry.first < wanted; });
    // The search gives a position even when the code is missing: with PPLA and PPLC as neighbours,
    // PPLB lands on PPLC, and just the comparison shows that it is no match. The test for the end
    // has to come first, since there is no entry to read there; it also covers an empty table. An
    // empty key lands on the first entry and fails the comparison, because empty codes are not
    // stored.
    if (found == designations.end() || key != found->first) return {};
    return found->second;
}
