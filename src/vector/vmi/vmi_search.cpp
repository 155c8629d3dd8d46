/*
 * Turns a typed address into an engine query, puts it to the search index of each added map and
 * turns the joined text answer into hits. `PrepareAddressQuery` shapes the texts for `FindCity` or
 * `FindRoad`, and `ParseAddressAnswer` reads what they return. The parser needs the query as
 * typed, not the prepared one: the wildcards added there would switch off its whole-word filter.
 * Page, language and whole-word choice must be the same in both steps, since they decide the
 * record width and the names.
 */
#include "vector/vmi/vmi_search.h"

#include <algorithm>

#include "core/text/state_names.h"
#include "core/translate.h"
#include "platform/errors.h"
#include "vector/vmi/vmi_engine.h"

namespace {

// The engine's own names, in its language.
const std::pair<const char*, const char*> UkParts[] = {
    {"England", "Inghilterra"},
    {"Northern Ireland", "Nordirland"},
    {"Wales", "Galles"},
    {"Scotland", "Schottland"},
};
const QString EngineUnitedKingdom = QString::fromLatin1("Vereinigtes K\xf6nigreich");

// An empty text stays empty and a text with a wildcard of its own stays as typed: "Lon" becomes
// "Lon*", but "L?n" is kept.
QString AddWildcard(const QString& text) {
    if (text.isEmpty() || text.contains('*') || text.contains('?')) return text;
    return text + '*';
}

bool IsOneOf(const QString& text, std::initializer_list<const char*> names) {
    return std::ranges::any_of(names, [&](const char* name) { return text.compare(name, Qt::CaseInsensitive) == 0; });
}

double ReadNumber(const QString& field) {
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    if (!ok) throw ECorvane(QString("'%1' is not a valid floating point value").arg(field));
    return value;
}

bool HasWildcard(const TAddressQuery& q) {
    for (const QString* text : {&q.Street, &q.District, &q.City, &q.State, &q.Country}) {
        if (text->contains('*') || text->contains('?')) return true;
    }
    return false;
}

// Positions are not compared, so two places with the same names count as one hit even if they lie
// apart. On the cities page the district and street are ignored too, as they are not filled there.
bool SameHit(const TAddressHit& a, const TAddressHit& b, TAddressPage page) {
    const auto same = [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) == 0; };
    if (page == TAddressPage::Cities)
        return same(a.City, b.City) && same(a.State, b.State) && same(a.Country, b.Country);
    return same(a.Street, b.Street) && same(a.District, b.District) && same(a.City, b.City) && same(a.State, b.State) &&
           same(a.Country, b.Country);
}

}  // namespace

bool MatchesWord(const QString& value, const QString& typed) {
    // "York" accepts "york" and "York County", but not "Yorkshire", because the blank is part of
    // the compared beginning.
    if (typed.isEmpty() || value.compare(typed, Qt::CaseInsensitive) == 0) return true;
    return value.startsWith(typed + ' ', Qt::CaseInsensitive);
}

TAddressQuery PrepareAddressQuery(const TAddressQuery& typed, TAddressPage page, bool wholeWords, bool english) {
    TAddressQuery q = typed;
    q.State = ExpandStateAbbreviation(typed.State);
    if (page == TAddressPage::Cities) q.Country = typed.Country.trimmed();
    if (IsOneOf(q.Country, {"U.S.A.", "U.S.", "US"})) q.Country = "USA";
    if (english) {
        for (const auto& [name, engineName] : UkParts) {
            if (q.State == name) q.State = engineName;
        }
        if (IsOneOf(q.Country, {"United Kingdom", "UK", "U.K."})) q.Country = EngineUnitedKingdom;
    }
    // Wildcards must follow the name changes above, which compare whole texts: "UK*" would no
    // longer be recognised as "UK".
    q.State = AddWildcard(q.State);
    q.Country = AddWildcard(q.Country);
    if (page == TAddressPage::Streets) q.District = AddWildcard(q.District);
    const bool streetsPage = page == TAddressPage::Streets;
    // With whole words on, the streets page still sends the city with a wildcard, but the street
    // as typed. The cities page then sends the city as typed. Without whole words, both pages open
    // the city to longer names.
    if (!wholeWords || streetsPage) q.City = AddWildcard(q.City);
    if (wholeWords && !streetsPage) q.City = typed.City;
    if (streetsPage && !wholeWords) q.Street = AddWildcard(q.Street);
    return q;
}

std::vector<TAddressHit> ParseAddressAnswer(const QString& answer, TAddressPage page, bool english,
                                            const TAddressQuery& typed, bool wholeWords, QString* failure) {
    // A typed wildcard in any of the five texts turns the filter off, since `MatchesWord` would
    // take "*" and "?" literally.
    const bool filter = wholeWords && !HasWildcard(typed);
    // A record is one field per line: country, state, city, then on the streets page district and
    // street, and last longitude and latitude.
    const int width = page == TAddressPage::Cities ? 5 : 7;
    QStringList fields = answer.split('\n');
    // A closing line break leaves one empty field behind, which belongs to no record.
    if (!fields.isEmpty() && fields.back().isEmpty()) fields.removeLast();
    std::vector<TAddressHit> hits;
    // An incomplete record at the end is left out: 12 fields on the cities page give two hits and
    // drop the last two fields.
    for (int start = 0; start + width <= fields.size(); start += width) {
        const QStringList f = fields.mid(start, width);
        TAddressHit hit;
        hit.Country = f[0];
        hit.State = f[1];
        hit.City = f[2];
        if (page == TAddressPage::Streets) {
            hit.District = f[3];
            hit.Street = f[4];
        }
        // The English names must be back before the filter runs, since it compares them with the
        // typed text: "Galles" has to become "Wales" first.
        if (english) {
            if (hit.Country == EngineUnitedKingdom) hit.Country = "United Kingdom";
            for (const auto& [name, engineName] : UkParts) {
                if (hit.State == engineName) hit.State = name;
            }
        }
        // The position is read before the filter, so a bad number ends the walk or throws even in
        // a hit that the filter would have dropped.
        try {
            hit.Position = {ReadNumber(f[width - 1]), ReadNumber(f[width - 2])};
        } catch (const ECorvane& error) {
            if (!failure) throw;
            *failure = error.Message();
            break;
        }
        if (filter) {
            bool keep = MatchesWord(hit.Country, typed.Country) && MatchesWord(hit.State, typed.State) &&
                        MatchesWord(hit.City, typed.City);
            if (page == TAddressPage::Streets) {
                keep = keep && MatchesWord(hit.District, typed.District) && MatchesWord(hit.Street, typed.Street);
            }
            if (!keep) continue;
        }
        hits.push_back(hit);
    }
    // Going from the back keeps the indexes still to be visited valid after an erase, and the
    // earliest of equal hits survives. The walk stops at index 1, as the first hit has nothing
    // before it.
    for (std::size_t i = hits.size(); i-- > 1;) {
        const bool repeated = std::any_of(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(i),
                                          [&](const TAddressHit& earlier) { return SameHit(earlier, hits[i], page); });
        if (repeated) hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return hits;
}

// Defined here because `unique_ptr` needs the complete `TVMI` to delete it, and the header only
// declares that class.
TVmiSearch::TVmiSearch() = default;
TVmiSearch::~TVmiSearch() = default;

void TVmiSearch::AddMap(const QString& searchIndexPath) {
    const bool known = std::ranges::any_of(engines_, [&](const auto& engine) {
        return engine->SearchFile().compare(searchIndexPath, Qt::CaseInsensitive) == 0;
    });
    if (known) return;
    // The engine joins the list only once its path is set, so an exception leaves the list as it
    // was.
    auto engine = std::make_unique<TVMI>();
    engine->SetSearchFile(searchIndexPath);
    engines_.push_back(std::move(engine));
}

void TVmiSearch::CloseMaps() {
    engines_.clear();
}

template <class Ask>
QString TVmiSearch::AskAll(const Ask& ask) {
    if (engines_.empty()) {
        throw ECorvane(Translate("Search.NoIndex",
                                 "There is nothing to search: no street map in the map library has a search index "
                                 "(.SEB file). Add a street map that comes with one to the map library."));
    }
    QString answer;
    for (const auto& engine : engines_) {
        engine->BeginSearch();
        QString part;
        // The search is ended on failure too, before the exception moves on. The answers gathered
        // so far are then lost and the remaining engines are not asked.
        try {
            part = ask(*engine);
        } catch (...) {
            engine->EndSearch();
            throw;
        }
        engine->EndSearch();
        if (part.isEmpty()) continue;
        // Exactly one line break must separate two answers. Without it the last latitude would run
        // into the next country, and a second one would add an empty field that shifts all the
        // records behind it.
        if (!answer.isEmpty() && !answer.endsWith('\n')) answer += '\n';
        answer += part;
    }
    return answer;
}

QString TVmiSearch::FindCity(const QString& city, const QString& state, const QString& country) {
    return AskAll([&](TVMI& engine) { return engine.FindCity(city, state, country); });
}

QString TVmiSearch::FindRoad(const QString& street, const QString& district, const QString& city, const QString& state,
                             const QString& country) {
    return AskAll([&](TVMI& engine) { return engine.FindRoad(street, district, city, state, country); });
}
