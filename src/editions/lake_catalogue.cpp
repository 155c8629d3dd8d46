#include "editions/lake_catalogue.h"

#include <QFile>

#include <algorithm>
#include <limits>

#include "core/geo/great_circle.h"
#include "core/text/csv.h"
#include "core/text/state_names.h"
#include "core/units/angle_parser.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// Far more than any list of lakes needs.
constexpr qsizetype ListSizeLimit = qsizetype{64} << 20;
constexpr QByteArrayView PackedMark = "CvnZ";
/// A high-definition chart this close is the same lake's.
constexpr double TwinDistance = 10'000;
/// Catalogue lines this close describe the same lake.
constexpr double CopyDistance = 1'000;
constexpr double NearestChartRange = 100'000;

bool IsZlibStream(QByteArrayView bytes) {
    return bytes.size() >= 2 && (static_cast<unsigned char>(bytes[0]) & 0x0F) == 8 &&
           ((static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1])) % 31 == 0;
}

QString Field(const QStringList& fields, int index) {
    return fields.value(index).trimmed();
}

bool FieldsPresent(const QStringList& fields, std::initializer_list<int> indexes) {
    return std::ranges::all_of(indexes, [&](int index) { return !Field(fields, index).isEmpty(); });
}

std::vector<QStringList> CsvRecords(const QString& text) {
    std::vector<QStringList> records;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (!line.trimmed().isEmpty()) records.push_back(SplitCsvLine(line));
    }
    return records;
}

QString WithChartExtension(QString file) {
    return ChangeExtension(file, ".SV2").toUpper();
}

/// A catalogue chart whose field ends in "1" is the lake's standard chart, which ends in "F"; a field that ends
/// otherwise, in an extension among them, only takes the chart's extension.
QString StandardChartFile(QString field) {
    if (field.endsWith('1')) field.back() = 'F';
    return ChangeExtension(field, ".SV2").toUpper();
}

QString TwinOf(const TBrindmapLake& lake, const std::vector<TBrindmapHighDef>& twins) {
    for (auto twin = twins.rbegin(); twin != twins.rend(); ++twin) {
        if (SameLakeName(twin->Name, lake.Name) && LakeDistance(twin->Position, lake.Position) < TwinDistance)
            return twin->ChartFile;
    }
    return {};
}

void AddCatalogueLine(QStringList fields, const TLatLong& position, const std::vector<TBrindmapHighDef>& twins,
                      std::vector<TBrindmapLake>& lakes) {
    if (const QString states = Field(fields, 3); states.contains('-')) {
        for (const QString& state : states.split('-', Qt::SkipEmptyParts)) {
            fields[3] = state.trimmed();
            AddCatalogueLine(fields, position, twins, lakes);
        }
        return;
    }
    if (const QString counties = Field(fields, 4); counties.contains('/')) {
        for (const QString& county : counties.split('/', Qt::SkipEmptyParts)) {
            fields[4] = county.trimmed();
            AddCatalogueLine(fields, position, twins, lakes);
        }
        return;
    }
    TBrindmapLake lake{.Name = Field(fields, 2),
                       .State = ExpandStateAbbreviation(Field(fields, 3)),
                       .County = Field(fields, 4),
                       .ChartFile = StandardChartFile(Field(fields, 11).section(',', 0, 0).trimmed()),
                       .Position = position};
    lake.HighDefFile = TwinOf(lake, twins);
    lakes.push_back(std::move(lake));
}

int CompareText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}

bool SameLake(const TBrindmapLake& a, const TBrindmapLake& b) {
    return CompareText(a.Name, b.Name) == 0 && CompareText(a.State, b.State) == 0 &&
           CompareText(a.County, b.County) == 0 && CompareText(a.ChartFile, b.ChartFile) == 0;
}

}  // namespace

QString ReadLakeListText(const QString& folder, const QString& name) {
    const auto path = FindPath(WithTrailingSlash(folder) + name + ".csv");
    if (!path) return {};
    try {
        QByteArray bytes = ReadWholeFile(*path, ListSizeLimit);
        if (bytes.startsWith(PackedMark)) bytes.remove(0, PackedMark.size());
        if (IsZlibStream(bytes)) bytes = Inflate(bytes, ListSizeLimit);
        return QString::fromUtf8(bytes);
    } catch (const ECorvane&) {
        return {};
    }
}

double LakeDistance(const TLatLong& from, const TLatLong& to) {
    if (!IsValidLatLong(from) || !IsValidLatLong(to)) return std::numeric_limits<double>::max();
    return SolveGeodesic(from, to).Distance;
}

bool SameLakeName(const QString& a, const QString& b) {
    return CompareText(a, b) == 0;
}

std::vector<TBrindmapHighDef> ParseHighDefList(const QString& text) {
    std::vector<TBrindmapHighDef> lakes;
    for (const QStringList& fields : CsvRecords(text)) {
        if (fields.size() <= 7 || !FieldsPresent(fields, {2, 3, 4, 5, 6})) continue;
        const QString enclosed = Field(fields, 7);
        if (!enclosed.startsWith('(') || !enclosed.endsWith(')')) continue;
        const QString chart = enclosed.mid(1, enclosed.size() - 2).trimmed().toUpper();
        if (chart.size() != 12 || !chart.startsWith("SU") || chart.mid(5) != "F32.SV2") continue;
        bool isNumber = false;
        const int id = chart.mid(2, 3).toInt(&isNumber, 16);
        if (!isNumber) continue;
        try {
            lakes.push_back({Field(fields, 2), ExpandStateAbbreviation(Field(fields, 3)), Field(fields, 4), chart, id,
                             ParseDmsPair(Field(fields, 6), Field(fields, 5))});
        } catch (const ECorvane&) {
            // A position that cannot be read leaves the lake out.
        }
    }
    return lakes;
}

std::vector<TBrindmapLake> ParseLakeCatalogue(const QString& text, const std::vector<TBrindmapHighDef>& twins) {
    std::vector<TBrindmapLake> lakes;
    for (const QStringList& fields : CsvRecords(text)) {
        if (fields.size() <= 11 || !FieldsPresent(fields, {2, 3, 4, 9, 10, 11})) continue;
        try {
            AddCatalogueLine(fields, ParseDmsPair(Field(fields, 10), Field(fields, 9)), twins, lakes);
        } catch (const ECorvane&) {
            // As above.
        }
    }
    std::ranges::stable_sort(lakes, [](const TBrindmapLake& a, const TBrindmapLake& b) {
        for (const auto field :
             {&TBrindmapLake::Name, &TBrindmapLake::County, &TBrindmapLake::State, &TBrindmapLake::ChartFile}) {
            if (const int order = CompareText(a.*field, b.*field)) return order < 0;
        }
        return false;
    });
    std::vector<TBrindmapLake> kept;
    for (TBrindmapLake& lake : lakes) {
        if (!kept.empty() && SameLake(kept.back(), lake) &&
            LakeDistance(kept.back().Position, lake.Position) < CopyDistance)
            continue;
        kept.push_back(std::move(lake));
    }
    return kept;
}

std::vector<TBrindmapLake> ParsePlanningLakeList(const QString& text) {
    std::vector<TBrindmapLake> lakes;
    // Unlike the other lists, a record of this one may run over several lines inside quotes.
    const std::vector<QStringList> records = LoadCsvLines(text);
    for (const QStringList& fields : records | std::views::drop(1)) {
        if (fields.size() <= 9 || !FieldsPresent(fields, {0, 1, 2, 3, 4, 5, 8})) continue;
        try {
            lakes.push_back(
                {.Name = Field(fields, 0),
                 .State = ExpandStateAbbreviation(Field(fields, 1)),
                 .County = Field(fields, 2),
                 .ChartFile = WithChartExtension(Field(fields, 5)),
                 .Position = ParseDmsPair(Field(fields, 3), Field(fields, 4)),
                 .HighDefinition = fields.size() > 10 && Field(fields, 10).compare("HD", Qt::CaseInsensitive) == 0});
        } catch (const ECorvane&) {
            // As above.
        }
    }
    return lakes;
}

TBrindmapLake LakeOfHighDef(const TBrindmapHighDef& highDef) {
    return {.Name = highDef.Name,
            .State = highDef.State,
            .County = highDef.County,
            .ChartFile = highDef.ChartFile,
            .Reserved = highDef.Id,
            .Position = highDef.Position,
            .HighDefinition = true};
}

QString NearestLakeChart(const std::vector<TBrindmapLake>& lakes, const TLatLong& position) {
    double best = NearestChartRange;
    QString chart;
    for (const TBrindmapLake& lake : lakes) {
        const double distance = LakeDistance(position, lake.Position);
        if (distance * 1.00001 < best) {
            best = distance;
            chart = lake.ChartFile;
        }
    }
    return chart;
}

std::vector<TBrindmapLake> LakesWithCharts(const std::vector<TBrindmapLake>& lakes, const QStringList& chartFiles) {
    QSet<QString> present;
    for (const QString& file : chartFiles) present.insert(FileNameOf(file).toUpper());
    std::vector<TBrindmapLake> found;
    std::ranges::copy_if(lakes, std::back_inserter(found),
                         [&](const TBrindmapLake& lake) { return present.contains(lake.ChartFile.toUpper()); });
    return found;
}
