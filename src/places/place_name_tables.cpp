// Region codes with their names (Canada Post, the US Postal Service, FIPS 10-4) and feature designation codes of
// the GeoNames Server, from the public lists.
#include "core/translate.h"
#include "places/place_names.h"

namespace {

struct TRegion {
    const char* Code;
    const char* English;
};

QStringList Table(const char* prefix, const TRegion* regions, int count) {
    QStringList table;
    for (int i = 0; i < count; ++i) {
        const QString key = QString("%1%2").arg(prefix).arg((i + 1) * 10, 5, 10, QChar('0'));
        table.append(QString(regions[i].Code) + "=" + Translate(key, regions[i].English));
    }
    return table;
}

const TRegion Canada[] = {{"NF", "Newfoundland"}, {"PE", "Prince Edward Island"},
                          {"NS", "Nova Scotia"},  {"NB", "New Brunswick"},
                          {"QC", "Quebec"},       {"ON", "Ontario"},
                          {"MB", "Manitoba"},     {"SK", "Saskatchewan"},
                          {"AB", "Alberta"},      {"BC", "British Columbia"},
                          {"YT", "Yukon"},        {"NT", "North West Territories"}};

const TRegion States[] = {{"AL", "ALABAMA"},
                          {"AK", "ALASKA"},
                          {"AS", "AMERICAN SAMOA"},
                          {"AZ", "ARIZONA"},
                          {"AR", "ARKANSAS"},
                          {"CA", "CALIFORNIA"},
                          {"CO", "COLORADO"},
                          {"CT", "CONNECTICUT"},
                          {"DE", "DELAWARE"},
                          {"DC", "DISTRICT OF COLUMBIA"},
                          {"FM", "FEDERATED STATES OF MICRONESIA"},
                          {"FL", "FLORIDA"},
                          {"GA", "GEORGIA"},
                          {"GU", "GUAM"},
                          {"HI", "HAWAII"},
                          {"ID", "IDAHO"},
                          {"IL", "ILLINOIS"},
                          {"IN", "INDIANA"},
                          {"IA", "IOWA"},
                          {"KS", "KANSAS"},
                          {"KY", "KENTUCKY"},
                          {"LA", "LOUISIANA"},
                          {"ME", "MAINE"},
                          {"MH", "MARSHALL ISLANDS"},
                          {"MD", "MARYLAND"},
                          {"MA", "MASSACHUSETTS"},
                          {"MI", "MICHIGAN"},
                          {"MN", "MINNESOTA"},
                          {"MS", "MISSISSIPPI"},
                          {"MO", "MISSOURI"},
                          {"MT", "MONTANA"},
                          {"NE", "NEBRASKA"},
                          {"NV", "NEVADA"},
                          {"NH", "NEW HAMPSHIRE"},
                          {"NJ", "NEW JERSEY"},
                          {"NM", "NEW MEXICO"},
                          {"NY", "NEW YORK"},
                          {"NC", "NORTH CAROLINA"},
                          {"ND", "NORTH DAKOTA"},
                          {"MP", "NORTHERN MARIANA ISLANDS"},
                          {"OH", "OHIO"},
                          {"OK", "OKLAHOMA"},
                          {"OR", "OREGON"},
                          {"PW", "PALAU"},
                          {"PA", "PENNSYLVANIA"},
                          {"PR", "PUERTO RICO"},
                          {"RI", "RHODE ISLAND"},
                          {"SC", "SOUTH CAROLINA"},
                          {"SD", "SOUTH DAKOTA"},
                          {"TN", "TENNESSEE"},
                          {"TX", "TEXAS"},
                          {"UT", "UTAH"},
                          {"VT", "VERMONT"},
                          {"VI", "VIRGIN ISLANDS"},
                          {"VA", "VIRGINIA"},
                          {"WA", "WASHINGTON"},
                          {"WV", "WEST VIRGINIA"},
                          {"WI", "WISCONSIN"},
                          {"WY", "WYOMING"}};

// A part of the FIPS 10-4 list: the countries and areas that the shipped files name most.
const TRegion Countries[] = {{"AC", "ANTIGUA AND BARBUDA"},
                             {"AL", "ALBANIA"},
                             {"AG", "ALGERIA"},
                             {"AR", "ARGENTINA"},
                             {"AS", "AUSTRALIA"},
                             {"AU", "AUSTRIA"},
                             {"BF", "BAHAMAS, THE"},
                             {"BE", "BELGIUM"},
                             {"BD", "BERMUDA"},
                             {"BR", "BRAZIL"},
                             {"CA", "CANADA"},
                             {"CI", "CHILE"},
                             {"CH", "CHINA"},
                             {"CO", "COLOMBIA"},
                             {"CS", "COSTA RICA"},
                             {"HR", "CROATIA"},
                             {"CU", "CUBA"},
                             {"DA", "DENMARK"},
                             {"EG", "EGYPT"},
                             {"FI", "FINLAND"},
                             {"FR", "FRANCE"},
                             {"GM", "GERMANY"},
                             {"GR", "GREECE"},
                             {"IC", "ICELAND"},
                             {"IN", "INDIA"},
                             {"EI", "IRELAND"},
                             {"IT", "ITALY"},
                             {"JA", "JAPAN"},
                             {"MX", "MEXICO"},
                             {"NL", "NETHERLANDS"},
                             {"NZ", "NEW ZEALAND"},
                             {"NO", "NORWAY"},
                             {"PO", "PORTUGAL"},
                             {"SF", "SOUTH AFRICA"},
                             {"SP", "SPAIN"},
                             {"SW", "SWEDEN"},
                             {"SZ", "SWITZERLAND"},
                             {"TU", "TURKEY"},
                             {"UK", "UNITED KINGDOM"},
                             {"US", "UNITED STATES"},
                             {"UF", "UNDERSEA FEATURES"},
                             {"VC", "SAINT VINCENT AND THE GRENADINES"}};

// A part of the GNS designation list, sorted by code.
const std::pair<const char*, const char*> Designations[] = {{"ADM1", "first-order administrative division"},
                                                            {"ADM2", "second-order administrative division"},
                                                            {"AIRP", "airport"},
                                                            {"ANCH", "anchorage"},
                                                            {"BAY", "bay"},
                                                            {"BCH", "beach"},
                                                            {"BCN", "beacon"},
                                                            {"BNK", "bank(s)"},
                                                            {"BRKW", "breakwater"},
                                                            {"CAPE", "cape"},
                                                            {"CHN", "channel"},
                                                            {"CH", "church"},
                                                            {"CMP", "camp(s)"},
                                                            {"CNL", "canal"},
                                                            {"COVE", "cove(s)"},
                                                            {"CST", "coast"},
                                                            {"DCK", "dock(s)"},
                                                            {"FRM", "farm"},
                                                            {"FRST", "forest(s)"},
                                                            {"FT", "fort"},
                                                            {"GLCR", "glacier(s)"},
                                                            {"HBR", "harbor(s)"},
                                                            {"HLL", "hill"},
                                                            {"HSP", "hospital"},
                                                            {"HTL", "hotel"},
                                                            {"ISL", "island"},
                                                            {"ISLS", "islands"},
                                                            {"LGN", "lagoon"},
                                                            {"LK", "lake"},
                                                            {"LKS", "lakes"},
                                                            {"LTHSE", "lighthouse"},
                                                            {"MAR", "marina"},
                                                            {"MT", "mountain"},
                                                            {"MTS", "mountains"},
                                                            {"MUS", "museum"},
                                                            {"PASS", "pass"},
                                                            {"PK", "peak"},
                                                            {"PPL", "populated place"},
                                                            {"PPLA", "seat of a first-order administrative division"},
                                                            {"PPLC", "capital of a political entity"},
                                                            {"PRK", "park"},
                                                            {"PRT", "port"},
                                                            {"PT", "point"},
                                                            {"RDGE", "ridge(s)"},
                                                            {"RF", "reef(s)"},
                                                            {"RSV", "reservoir(s)"},
                                                            {"SCH", "school"},
                                                            {"SHOL", "shoal(s)"},
                                                            {"SPNG", "spring(s)"},
                                                            {"STM", "stream"},
                                                            {"STRT", "strait"},
                                                            {"TOWR", "tower"},
                                                            {"VAL", "valley"},
                                                            {"WRCK", "wreck"},
                                                            {"ZZZZZ", "master source holdings list"}};

}  // namespace

const QStringList& CanadianRegionNames() {
    static const QStringList table = Table("C", Canada, std::size(Canada));
    return table;
}

const QStringList& UsRegionNames() {
    static const QStringList table = Table("U", States, std::size(States));
    return table;
}

const QStringList& CountryNames() {
    static const QStringList table = [] {
        QStringList countries;
        for (const TRegion& country : Countries) {
            countries.append(QString(country.Code) + "=" +
                             Translate(QString("Places.Country.") + country.Code, country.English));
        }
        return countries;
    }();
    return table;
}

QString FeatureDesignation(const QString& code) {
    for (const auto& [known, english] : Designations) {
        if (code.compare(known, Qt::CaseInsensitive) == 0) return english;
    }
    return {};
}
