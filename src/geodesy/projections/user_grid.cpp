/*
 * Keeps the user's transverse Mercator grids in memory and stores them in the settings, with one
 * subkey for each grid. Edits change only the list until `SaveUserGrids` writes it out. The
 * default grid is remembered by name and looked up each time, so it does not depend on positions
 * in the list.
 */
#include "geodesy/projections/user_grid.h"

#include "geodesy/datums/datum_registry.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

// Saving and loading share these names. Loading needs all five, so a renamed entry would make the
// grids already stored unreadable.
constexpr std::pair<const char*, double TProjectionParams::*> StoredNumbers[] = {
    {"Central Meridian", &TProjectionParams::CentralMeridian},
    {"Latitude of Origin", &TProjectionParams::LatitudeOfOrigin},
    {"Scale Factor", &TProjectionParams::ScaleFactor},
    {"False Northing", &TProjectionParams::FalseNorthing},
    {"False Easting", &TProjectionParams::FalseEasting},
};

Settings UserGridsKey() {
    return CommonSettings("User Grids");
}

/// A separator in the name would make a nested key.
QString SubKeyName(QString gridName) {
    // The percent sign goes first, or those added for the separators would be escaped again. "A/B"
    // becomes "A%2FB"; nothing decodes it, as the real name is in the "Name" value.
    return gridName.replace('%', "%25").replace('\\', "%5C").replace('/', "%2F");
}

// The stored bytes win over the datum's name, which is looked up only when there are none. Bytes
// that cannot be read give nothing, without falling back to the name.
std::optional<TDatum> ReadDatum(const Settings& key) {
    const QByteArray stored = key.ReadBytes("DatumInfo");
    if (stored.isEmpty()) {
        const TDatum* datum = DatumRegistry().FindDatum(key.ReadString("Datum"));
        return datum ? std::optional(*datum) : std::nullopt;
    }
    try {
        TDatum datum;
        datum.LoadFromString(stored);
        return datum;
    } catch (const EBadData&) {
        return std::nullopt;
    }
}

}  // namespace

TUserGrid::TUserGrid(QString name, const TProjectionParams& params, const TDatum& datum)
    : Name(std::move(name)), projection_(ProjectionType::TM, params, &datum) {}

QString TUserGrid::FormatXY(const TLatLong& position) const {
    const TDoublePoint point = LatLonToXY(position);
    return Format("%.0f %.0f", point.X, point.Y);
}

QString TUserGrid::FormatXYComma(const TLatLong& position) const {
    const TDoublePoint point = LatLonToXY(position);
    return FormatInvariant("%d,%d", Round64(point.X), Round64(point.Y));
}

void TUserGrid::SaveToRegistry(const Settings& key) const {
    key.WriteString("Name", Name);
    key.WriteString("Datum", Datum().GetName());
    for (const auto& [name, member] : StoredNumbers) key.WriteDouble(name, Params().*member);
    key.WriteBytes("DatumInfo", Datum().SaveToString());
}

std::optional<TUserGrid> TUserGrid::LoadFromRegistry(const Settings& key) {
    const auto name = key.Find("Name");
    const auto datum = ReadDatum(key);
    if (!name || !key.Find("Datum") || !datum) return std::nullopt;
    TProjectionParams params;
    for (const auto& [valueName, member] : StoredNumbers) {
        // NaN stands in for a missing value, so one test refuses missing, NaN and infinite
        // numbers.
        params.*member = key.ReadDouble(valueName, std::numeric_limits<double>::quiet_NaN());
        if (!std::isfinite(params.*member)) return std::nullopt;
    }
    return TUserGrid(*name, params, *datum);
}

// Searches for a comparison result of 0, which means equal names.
std::optional<std::size_t> TUserGridList::IndexOf(const QString& name) const {
    const auto grid = std::ranges::find(
        grids_, 0, [&](const TUserGrid& each) { return each.Name.compare(name, Qt::CaseInsensitive); });
    return grid != grids_.end() ? std::optional<std::size_t>(grid - grids_.begin()) : std::nullopt;
}

const TUserGrid* TUserGridList::Default() const {
    const auto index = IndexOf(defaultName_);
    return index ? &grids_[*index] : nullptr;
}

void TUserGridList::Replace(std::size_t index, const TUserGrid& grid) {
    // Must come before the assignment, as the lookup needs the old name still in the list. An
    // empty result never equals an index.
    if (IndexOf(defaultName_) == index) defaultName_ = grid.Name;
    grids_.at(index) = grid;
}

bool TUserGridList::Remove(std::size_t index) {
    if (index >= grids_.size() || IndexOf(defaultName_) == index) return false;
    grids_.erase(grids_.begin() + index);
    return true;
}

void TUserGridList::Load(const Settings& key) {
    grids_.clear();
    for (const QString& name : key.SubKeyNames()) {
        if (const auto grid = TUserGrid::LoadFromRegistry(key.Sub(name))) Add(*grid);
    }
    defaultName_ = key.ReadString("Default");
}

void TUserGridList::Save(const Settings& key) const {
    QStringList listed;
    for (const TUserGrid& grid : grids_) listed << SubKeyName(grid.Name);
    for (const QString& name : key.SubKeyNames()) {
        // Ignores case, so a grid renamed from "Alps" to "ALPS" does not lose its key.
        if (!listed.contains(name, Qt::CaseInsensitive)) key.Sub(name).DeleteKey();
    }
    for (const TUserGrid& grid : grids_) grid.SaveToRegistry(key.Sub(SubKeyName(grid.Name)));
    // Stores the grid's own spelling, or an empty name when the default matches no grid.
    key.WriteString("Default", Default() ? Default()->Name : QString());
}

TUserGridList& UserGridList() {
    static TUserGridList list = [] {
        TUserGridList stored;
        stored.Load(UserGridsKey());
        return stored;
    }();
    return list;
}

// Replaces the list by what is stored, so changes not yet saved are lost.
void LoadUserGrids() {
    UserGridList().Load(UserGridsKey());
}

void SaveUserGrids() {
    UserGridList().Save(UserGridsKey());
    Settings::Flush();
}

// Case matters here, unlike in `IndexOf`. The reference points into the list and must not be kept
// across a change to it.
const TUserGrid& FindUserGrid(const QString& name) {
    const auto& grids = UserGridList().Grids();
    const auto grid = std::ranges::find(grids, name, &TUserGrid::Name);
    if (grid == grids.end()) throw ECorvane(name + ": User Grid Not Found!");
    return *grid;
}
