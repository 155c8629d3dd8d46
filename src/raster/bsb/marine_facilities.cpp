/*
 * Reads files of marine facilities and keeps them in a list that can be measured, sorted and
 * searched. Each filled line after a file's heading is unscrambled, split into fields, given a key
 * and a distance, and added to facilities_, which owns it. found_ holds bare pointers to the same
 * objects, so code that frees facilities must empty or rebuild it. Both lists keep the same
 * relative order: Sort orders them alike, and Search fills found_ by walking facilities_. The
 * reference position, sort key and searched services outlast a load and apply to new facilities
 * too.
 */
#include "raster/bsb/marine_facilities.h"

#include <QFile>

#include <cmath>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

constexpr int KeyDigits = 4;
constexpr int FieldCount = 7;
constexpr int FirstPrintable = 32;
constexpr int PrintableCount = 95;
// Degrees, tested for latitude and longitude apart, so the width it allows on the ground shrinks
// towards the poles.
constexpr double SamePlace = 0.001;

// A row's place in the table is its bit number, so rows must keep their order. Icon is null for a
// service without a picture.
struct TService {
    TText Name;
    const char* Icon;
};

/// By bit; bits 26 and 27 are both charter rental.
const TService Services[MarineServiceCount] = {
    {TText{"F0607510", "Gasoline"}, "GAS.BMP"},
    {TText{"F0607520", "Diesel Fuel"}, "DIESEL.BMP"},
    {TText{"F0607530", "Food"}, "FOOD.BMP"},
    {TText{"F0607540", "Lodging"}, "LODGING.BMP"},
    {TText{"F0607550", "Restroom"}, "RESTROOM.BMP"},
    {TText{"F0607560", "Shower"}, "SHOWER.BMP"},
    {TText{"F0607570", "Laundry"}, "LAUNDRY.BMP"},
    {TText{"F0607580", "Water"}, "DRINKWAT.BMP"},
    {TText{"F0607590", "Ice"}, "ICE.BMP"},
    {TText{"F0607600", "Groceries"}, "GROCERY.BMP"},
    {TText{"F0607610", "Electricity"}, "ELECTRIC.BMP"},
    {TText{"F0607620", "Moorings"}, "MOORING.BMP"},
    {TText{"F0607630", "Boat Slips"}, "BOATSLIP.BMP"},
    {TText{"F0607640", "Pump Out Station"}, "PUMPOUT.BMP"},
    {TText{"F0607650", "Lift"}, nullptr},
    {TText{"F0607660", "Marine Rail"}, nullptr},
    {TText{"F0607670", "Hull Repair"}, nullptr},
    {TText{"F0607680", "Motor Repair"}, "MECHANIC.BMP"},
    {TText{"F0607690", "Radio Repair"}, nullptr},
    {TText{"F0607700", "Hardware"}, nullptr},
    {TText{"F0607710", "Surfaced Ramp"}, nullptr},
    {TText{"F0607720", "Natural Ramp"}, nullptr},
    {TText{"F0607730", "Camping"}, nullptr},
    {TText{"F0607740", "Canoe Rental"}, nullptr},
    {TText{"F0607750", "Rowboat Rental"}, nullptr},
    {TText{"F0607760", "Motor Boat Rental"}, nullptr},
    {TText{"F0607770", "Charter Rental"}, nullptr},
    {TText{"F0607770", "Charter Rental"}, nullptr},
    {TText{"F0607780", "House Boat Rental"}, nullptr},
    {TText{"F0607790", "Sailboat Rental"}, nullptr},
    {TText{"F0607800", "Wet Winter Storage"}, nullptr},
    {TText{"F0607810", "Bait"}, nullptr},
};

/// The sum of the digits, reduced to one digit, with 1 counting as 10.
int RecordKey(QStringView digits) {
    // Four digits add up to 36 at most, so two passes always reach one digit: 9991 gives 28, then
    // 10, then 1, which is returned as 10. Only 0000 gives 0, and then no character is shifted.
    int sum = 0;
    for (const QChar c : digits) sum += c.digitValue();
    for (int pass = 0; pass < 2 && sum > 9; ++pass) sum = sum / 10 + sum % 10;
    return sum == 1 ? 10 : sum;
}

double ParseDegrees(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) throw EBadData(QString("'%1' is not a valid floating point value").arg(text));
    return value;
}

}  // namespace

QString UnscrambleMarineRecord(const QString& record, const std::array<int, 4>& multiples) {
    if (record.size() < KeyDigits) throw EBSBMarine("Invalid marine record");
    const QStringView digits = QStringView(record).left(KeyDigits);
    // isDigit is also true for the digits of other scripts, so the code limit keeps the key to 0
    // to 9.
    if (!std::ranges::all_of(digits, [](QChar c) { return c.isDigit() && c.unicode() < 128; })) {
        throw EBSBMarine("Invalid marine record");
    }
    const int key = RecordKey(digits);
    QString plain;
    plain.reserve(record.size() - KeyDigits);
    for (qsizetype i = KeyDigits; i < record.size(); ++i) {
        int c = record[i].unicode();
        if (c >= FirstPrintable && c < FirstPrintable + PrintableCount) {
            // The cycle is counted from the first character after the key. A character outside the
            // printable range stays as it is but still uses up a place in the cycle.
            const int shift = multiples[std::size_t((i - KeyDigits) % 4)] * key;
            // A negative multiple can leave a negative remainder, so the count is added before the
            // second reduction. With multiple 2 and key 3 the shift is 6: '}' (125) gives 93 + 6 =
            // 99, remainder 4, and so 36, a '$'.
            c = FirstPrintable + ((c - FirstPrintable + shift) % PrintableCount + PrintableCount) % PrintableCount;
        }
        // Tested after the shift, so it is a '~' of the plain text that separates fields.
        plain += c == '~' ? QChar('\t') : QChar(c);
    }
    return plain;
}

std::array<int, 4> MarineKeyMultiplesInForce() {
    const QStringList parts = MarineKeyMultiples.Get().split(',');
    std::array<int, 4> multiples{};
    if (parts.size() != 4) return multiples;
    for (std::size_t i = 0; i < 4; ++i) {
        bool ok = false;
        multiples[i] = parts[qsizetype(i)].trimmed().toInt(&ok);
        // One bad part discards the numbers already read, so a half-valid setting never shifts
        // some places of the cycle only.
        if (!ok) return {};
    }
    return multiples;
}

TBSBMarine ParseMarineRecord(const QString& fields) {
    const QStringList parts = fields.split('\t');
    if (parts.size() < FieldCount) throw EBSBMarine("Invalid marine record");
    TBSBMarine facility;
    bool ok = false;
    facility.Id = parts[0].trimmed().toInt(&ok);
    // toInt gives 0 on failure; -1 keeps an unreadable number apart from a real 0.
    if (!ok) facility.Id = -1;
    facility.Name = parts[1];
    facility.Phone = parts[2];
    facility.Lat = ParseDegrees(parts[3]);
    facility.Lon = ParseDegrees(parts[4]);
    const QString& services = parts[5];
    if (services.size() != MarineServiceCount) throw EBSBMarine("Invalid marine facility services field");
    for (int k = 0; k < MarineServiceCount; ++k) {
        if (services[k] == '1') {
            // The first character is bit 0, so "101" followed by 29 zeros gives 5. The one is
            // unsigned because k reaches 31.
            facility.Services |= std::uint32_t(1) << k;
        } else if (services[k] != '0') {
            throw EBSBMarine("Invalid marine facility services field");
        }
    }
    facility.SeventhField = parts[6].trimmed().toInt(&ok);
    if (!ok) facility.SeventhField = 0;
    return facility;
}

QString MarineServiceName(int bit) {
    if (bit < 0 || bit >= MarineServiceCount) return Translate("G00790", "unknown");
    return Translate(Services[bit].Name);
}

QString MarineServiceIcon(int bit) {
    return bit >= 0 && bit < MarineServiceCount && Services[bit].Icon ? Services[bit].Icon : QString();
}

void TMarineFacilities::LoadFacilityFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EFileError(path + ": " + file.errorString());
    const QStringList lines = SplitLines(DecodeTextFile(file.readAll()));
    // Taken before the file is added, so it is the index the new entry is about to get.
    const int source = int(files_.size());
    files_.push_back({path, lines.isEmpty() ? QString() : lines[0].mid(1).trimmed()});
    const auto multiples = MarineKeyMultiplesInForce();
    int records = 0;
    const std::size_t before = facilities_.size();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        ++records;
        try {
            auto facility =
                std::make_unique<TBSBMarine>(ParseMarineRecord(UnscrambleMarineRecord(lines[i], multiples)));
            facility->SourceItem = source;
            // The first key is 1, which leaves 0 for none. The counter never goes back, not even
            // in Clear, so an old key cannot find a newer facility.
            facility->Key = ++lastKey_;
            Measure(*facility);
            facilities_.push_back(std::move(facility));
        } catch (const ECorvane&) {
            // Only this record is dropped.
        }
    }
    Sort();
    // Repeats the last search, so that the new facilities that match it appear among the found
    // ones.
    Search(searched_);
    // A file of which no record reads is no list of facilities at all: most likely its records are scrambled with
    // other multiples than the setting gives, and an empty window would not say so.
    if (records > 0 && facilities_.size() == before) {
        throw ECorvane(Translate("Marine.RecordsUnread", "%1 entries of \"%2\" could not be read.")
                           .arg(records)
                           .arg(FileNameOf(path)));
    }
}

void TMarineFacilities::RemoveDuplicates() {
    if (facilities_.size() < 2) return;
    // The found ones would point at the facilities that go.
    found_.clear();
    // Brings equal names together for the comparison of neighbours below. Being stable, it keeps
    // equal names in their present order, and the earliest of a run of duplicates survives.
    std::stable_sort(facilities_.begin(), facilities_.end(),
                     [](const auto& a, const auto& b) { return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0; });
    // Runs backwards so that an erasure moves only entries already visited. Each entry is compared
    // with its neighbour alone: of three equal names at latitudes 50.0000, 50.0008 and 50.0016 on
    // one longitude, the third goes because of the second, then the second because of the first.
    for (std::size_t i = facilities_.size() - 1; i > 0; --i) {
        const TBSBMarine& previous = *facilities_[i - 1];
        const TBSBMarine& facility = *facilities_[i];
        if (facility.Name.compare(previous.Name, Qt::CaseInsensitive) == 0 &&
            std::abs(facility.Lat - previous.Lat) < SamePlace && std::abs(facility.Lon - previous.Lon) < SamePlace) {
            facilities_.erase(facilities_.begin() + std::ptrdiff_t(i));
        }
    }
    Sort();
    Search(searched_);
}

const TBSBMarine* TMarineFacilities::FindByKey(std::uint64_t key) const {
    const auto found = std::ranges::find_if(facilities_, [key](const auto& facility) { return facility->Key == key; });
    return found == facilities_.end() ? nullptr : found->get();
}

// The search, sort key, reference position and key counter stay, so files loaded later are treated
// as before.
void TMarineFacilities::Clear() {
    files_.clear();
    found_.clear();
    facilities_.clear();
}

// Needs reference_ and referenceValid_ to be up to date. Without a valid reference only the
// distance is reset, so Bearing means something only while Distance is not -1.
void TMarineFacilities::Measure(TBSBMarine& facility) const {
    if (!referenceValid_) {
        facility.Distance = -1;
        return;
    }
    const TGcResult result = GreatCircleDistanceBearing(reference_, facility.Position());
    facility.Distance = result.Distance;
    facility.Bearing = result.ForwardAzimuth;
}

TMarineFacilities::TReferenceChange TMarineFacilities::SetReferencePosition(const TLatLong& position) {
    if (position == reference_) return TReferenceChange::None;
    reference_ = position;
    // Both members are set before the loop because Measure reads them. The initial 1000, 1000 lies
    // outside these limits and so counts as unknown.
    referenceValid_ = std::abs(position.Latitude) <= 90 && std::abs(position.Longitude) <= 180;
    for (const auto& facility : facilities_) Measure(*facility);
    if (std::abs(sortKey_) != int(MarineSortColumn::Distance)) return TReferenceChange::Measured;
    const auto precedes = [this](const TBSBMarine* a, const TBSBMarine* b) { return Precedes(*a, *b); };
    // Testing facilities_ is enough, since found_ follows the same order. With an invalid
    // reference all distances tie, so the list counts as sorted and keeps its order.
    if (std::ranges::is_sorted(facilities_, precedes, &std::unique_ptr<TBSBMarine>::get)) {
        return TReferenceChange::Measured;
    }
    Sort();
    return TReferenceChange::Reordered;
}

void TMarineFacilities::Search(std::uint32_t services) {
    // Remembered for LoadFacilityFile and RemoveDuplicates, which run the search again after
    // changing the list.
    searched_ = services;
    found_.clear();
    for (const auto& facility : facilities_) {
        if (facility->Offers(services)) found_.push_back(facility.get());
    }
}

void TMarineFacilities::SetSortKey(int key) {
    sortKey_ = key;
    Sort();
}

void TMarineFacilities::SortByColumn(int column) {
    if (column < 0 || column > 2) return;
    // With key 2 in force, column 1 gives -2 and a second click 2 again, while column 2 gives 3.
    SetSortKey(std::abs(sortKey_) == column + 1 ? -sortKey_ : column + 1);
}

// Descending order tests for the opposite sign instead of negating the result, so equal facilities
// precede each other in neither direction, as the sort algorithms require. A key that matches no
// column makes all facilities equal.
bool TMarineFacilities::Precedes(const TBSBMarine& a, const TBSBMarine& b) const {
    int order = 0;
    switch (MarineSortColumn(std::abs(sortKey_))) {
        case MarineSortColumn::Name: order = a.Name.compare(b.Name, Qt::CaseInsensitive); break;
        case MarineSortColumn::Phone: order = a.Phone.compare(b.Phone, Qt::CaseInsensitive); break;
        case MarineSortColumn::Distance:
            if (referenceValid_) order = a.Distance < b.Distance ? -1 : (a.Distance > b.Distance ? 1 : 0);
            break;
    }
    return sortKey_ < 0 ? order > 0 : order < 0;
}

void TMarineFacilities::Sort() {
    // Sorting moves the owning pointers and not the facilities, so the pointers in found_ stay
    // valid. Stable sorting leaves ties in the order of the previous sort, in both directions.
    const auto precedes = [this](const TBSBMarine* a, const TBSBMarine* b) { return Precedes(*a, *b); };
    std::ranges::stable_sort(facilities_, precedes, &std::unique_ptr<TBSBMarine>::get);
    std::ranges::stable_sort(found_, precedes);
}
