#pragma once

#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "core/types.h"
#include "platform/errors.h"
#include "platform/settings.h"

/// A record of a marine facility file that is not one.
struct EBSBMarine : ECorvane {
    using ECorvane::ECorvane;
};

inline constexpr int MarineServiceCount = 32;

/// The four multiples of a record's key by which its characters are shifted, in the order of their cycle, as
/// comma-separated whole numbers. The publisher's values go here; by default records are read as they stand.
inline const TSetting<QString> MarineKeyMultiples{"BSB", "Marine Key Multiples", "0,0,0,0"};

/// One marina or harbour of a facility file.
struct TBSBMarine {
    int Id = -1;
    QString Name;
    QString Phone;
    double Lat = 0;
    double Lon = 0;
    /// Bit k: the service of the table's row k.
    std::uint32_t Services = 0;
    int SeventhField = 0;
    /// Metres; -1 while the reference position is unknown.
    double Distance = -1;
    /// Degrees.
    double Bearing = 0;
    /// The facility file it came from, as an index into the model's files.
    int SourceItem = -1;
    /// Tells it apart from every other facility of its model, those freed before included; 0 for none.
    std::uint64_t Key = 0;

    TLatLong Position() const { return {Lat, Lon}; }
    bool Offers(std::uint32_t services) const { return (Services & services) == services; }
};

/// Undoes the scrambling of a facility record: its first four digits give the key, and each further character is
/// shifted by a multiple of it, the multiples in a cycle of four, within the printable characters 32 to 126. A '~'
/// becomes a TAB.
QString UnscrambleMarineRecord(const QString& record, const std::array<int, 4>& multiples);
/// The multiples of the setting; a text that is not four numbers gives zeros.
std::array<int, 4> MarineKeyMultiplesInForce();
/// Throws EBSBMarine or EBadData.
TBSBMarine ParseMarineRecord(const QString& fields);

/// The translated name of a service bit, "unknown" for another number.
QString MarineServiceName(int bit);
/// The icon file of a service bit in the facility file's folder; empty when the service has none.
QString MarineServiceIcon(int bit);

/// Sort keys: ± (column + 1), negative for descending.
enum class MarineSortColumn { Name = 1, Phone = 2, Distance = 3 };

/// The facilities of the loaded facility files, the reference position they are measured from, and the result of
/// the search by services.
class TMarineFacilities {
public:
    struct TFile {
        QString Path;
        QString Heading;
    };

    const std::vector<TFile>& Files() const { return files_; }
    const std::vector<std::unique_ptr<TBSBMarine>>& Facilities() const { return facilities_; }
    const std::vector<TBSBMarine*>& Found() const { return found_; }

    /// Adds the file's facilities; a record that is not one is dropped. Throws EFileError when it cannot be read.
    void LoadFacilityFile(const QString& path);
    /// Drops the second of two facilities of the same name less than 0.001 degree apart in both directions.
    void RemoveDuplicates();
    void Clear();
    /// Null once it is gone.
    const TBSBMarine* FindByKey(std::uint64_t key) const;

    enum class TReferenceChange { None, Measured, Reordered };
    /// Only another position is taken. The facilities are sorted again only when they are sorted by distance and
    /// their distances are no longer in that order.
    TReferenceChange SetReferencePosition(const TLatLong& position);
    bool ReferenceValid() const { return referenceValid_; }

    /// The facilities that offer every service of the set; all of them for an empty set.
    void Search(std::uint32_t services);

    int SortKey() const { return sortKey_; }
    void SetSortKey(int key);
    /// A click on column 0 to 2: a new column sorts ascending, the same one turns round.
    void SortByColumn(int column);
    /// Whether `a` comes before `b` in the sort order.
    bool Precedes(const TBSBMarine& a, const TBSBMarine& b) const;

private:
    void Sort();
    void Measure(TBSBMarine& facility) const;

    std::vector<TFile> files_;
    std::vector<std::unique_ptr<TBSBMarine>> facilities_;
    std::vector<TBSBMarine*> found_;
    std::uint32_t searched_ = 0;
    std::uint64_t lastKey_ = 0;
    TLatLong reference_{1000, 1000};
    bool referenceValid_ = false;
    int sortKey_ = int(MarineSortColumn::Name);
};
