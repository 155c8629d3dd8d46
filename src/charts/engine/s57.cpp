/*
 * Keeps a collection of ENC charts and answers for it as a whole: drawing, object queries, depths,
 * names and its stored text. Cells enter by file or as stored descriptions, and their geometry is
 * held only while a chart is open. Sorting puts coarse charts first, so drawing runs forwards and
 * lets fine charts cover them, while lookups run backwards to ask the finest first. Changes go
 * through CollectionChanged, which drops the kept picture and sorts unless an update is in
 * progress.
 */
#include "charts/engine/s57.h"

#include <ranges>

#include "charts/engine/cell_opening.h"
#include "charts/engine/enc_renderer.h"
#include "charts/s57/s57_dictionary.h"
#include "core/translate.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

// The length is given because the mark begins with a zero byte, which would otherwise end the
// string.
constexpr QByteArrayView CollectionMark("\0S57", 4);
// Mark, a zero number, the chart count and a zero 64-bit number: 4 + 4 + 4 + 8 = 20 bytes, with
// the count at offset 8. CollectionToString must write just this layout.
constexpr qsizetype CollectionHeadSize = 20;
constexpr std::size_t ChartCountAt = 8;
constexpr double QueryReach = 10;

TS57MapInfo DescribeChart(const QString& fileName, const TEncCell& cell) {
    constexpr int NoCoverageAvailable = 2;
    TS57MapInfo info;
    info.FileName = fileName;
    info.ChartName = cell.Info.DataSetName;
    info.IntendedUse = S57UsageName(cell.Info.IntendedUsage);
    info.Agency = S57AgencyName(cell.Info.Agency);
    info.CompilationScale = cell.CompilationScale;
    info.CompilationScaleText = "1:" + QString::number(cell.CompilationScale);
    info.Comment = cell.Info.Comment;
    info.Extent = cell.Extent;
    for (const TEncFeature& feature : cell.Features) {
        // Only areas that state where the chart has data count; those with CATCOV 2 state where it
        // has none.
        if (feature.ObjectClass != S57Class::M_COVR || feature.Primitive != S57Primitive::Area ||
            feature.Choice(S57Attr::CATCOV) == NoCoverageAvailable) {
            continue;
        }
        for (const TEncChain& ring : feature.Chains) info.Coverage.push_back(cell.PointsOf(ring));
    }
    // Needs the rings gathered above, so it comes after the loop.
    info.ComputeExtentFromCoverage();
    return info;
}

bool IsLand(const TEncCell& cell, const TLatLong& position) {
    // The index offers candidates by their boxes; AreaContains decides.
    return std::ranges::any_of(cell.Index.Find(LatLongBoxOfPoint(position)), [&](int index) {
        const TEncFeature& feature = cell.Features[index];
        return feature.ObjectClass == S57Class::LNDARE && cell.AreaContains(feature, position);
    });
}

}  // namespace

// One set of factors shared by all engines. The caller gets a reference, so a change affects
// default limits assigned later.
TEncScaleFactors& EncScaleFactors() {
    static TEncScaleFactors factors;
    return factors;
}

TS57::TS57() : renderer_(std::make_unique<TEncRenderer>()) {}

// Defined here, where TEncRenderer is a complete type and can be deleted.
TS57::~TS57() = default;

// Null means either that no merged cell was delivered or that OnError refused a flawed one.
// Without an OnError handler, flawed cells are accepted.
std::shared_ptr<TEncChart> TS57::OpenChart(const QString& fileName) const {
    std::shared_ptr<TEncChart> chart;
    OpenMergedCell(
        fileName, SearchUpdateFiles,
        [&](const TS57File& merged) { chart = std::make_shared<TEncChart>(TEncCell::Decode(merged)); }, NoteOpenings);
    bool abort = false;
    if (chart && !chart->Cell().Flaw.isEmpty() && OnError) OnError(fileName, chart->Cell().Flaw, abort);
    return abort ? nullptr : chart;
}

// A failure is logged and leaves the chart closed, so one bad cell does not stop a rendering.
bool TS57::TryOpen(TS57MapInfo& chart) const {
    try {
        chart.Chart = OpenChart(chart.FileName);
    } catch (const ECorvane& error) {
        qWarning("%s: %s", qUtf8Printable(chart.FileName), error.what());
    }
    return chart.Chart != nullptr;
}

// The pointer leads into the list and is invalid once charts are added or sorted. Case is ignored,
// so one file spelt in two ways stays one entry.
TS57MapInfo* TS57::FindChart(const QString& fileName) {
    const auto found = std::ranges::find_if(
        charts_, [&](const TS57MapInfo& chart) { return chart.FileName.compare(fileName, Qt::CaseInsensitive) == 0; });
    return found == charts_.end() ? nullptr : &*found;
}

void TS57::CollectionChanged() {
    InvalidateBackBuffer();
    if (updateCount_ > 0 || sorted_) return;
    // The largest scale number comes first: 1:500000 before 1:20000. Equal scales keep their
    // order.
    std::ranges::stable_sort(charts_, std::greater(), &TS57MapInfo::CompilationScale);
    sorted_ = true;
}

void TS57::EndUpdate() {
    // Updates may be nested, and only the last end sorts. The count stops at 0, so a surplus call
    // does not upset later updates.
    updateCount_ = std::max(0, updateCount_ - 1);
    CollectionChanged();
}

bool TS57::AddChartFile(const QString& fileName, bool keepOpen) {
    if (fileName.compare("WORLDMAP:", Qt::CaseInsensitive) == 0) return false;
    if (!HasExtension(fileName, ".000")) throw ECorvane(FileNameOf(fileName) + ": Unrecognized file");
    std::shared_ptr<TEncChart> chart;
    try {
        chart = OpenChart(fileName);
    } catch (const ECancelled&) {
        // Passed on unchanged, so that callers can tell a cancellation from a chart that failed.
        throw;
    } catch (const EBadData&) {
        // A cell cut short in a copy or a download, or one whose records are garbled.
        throw ECorvane(FileNameOf(fileName) + Translate("Chart.Damaged", ": The chart is damaged or incomplete"));
    } catch (const ECorvane& error) {
        throw ECorvane(FileNameOf(fileName) + ": " + error.Message());
    }
    if (!chart) return false;

    TS57MapInfo info = DescribeChart(fileName, chart->Cell());
    // Otherwise the decoded cell is released on return and only its description stays.
    if (keepOpen) info.Chart = chart;
    if (TS57MapInfo* present = FindChart(fileName)) {
        // Reading a file again keeps the display limits of the existing entry; the rest of it is
        // replaced.
        info.DisplayScale = present->DisplayScale;
        info.MaxScale = present->MaxScale;
        info.AlwaysDisplay = present->AlwaysDisplay;
        *present = std::move(info);
    } else {
        charts_.push_back(std::move(info));
    }
    // Needed for a replaced chart too, because the new file may have another compilation scale.
    sorted_ = false;
    CollectionChanged();
    return true;
}

void TS57::AddChartInfo(const QByteArray& text) {
    // Parsed before the list is touched. Unlike AddChartFile, this also takes the display limits
    // from the new description.
    TS57MapInfo info = TS57MapInfo::LoadFromString(text);
    if (TS57MapInfo* present = FindChart(info.FileName)) {
        *present = std::move(info);
    } else {
        charts_.push_back(std::move(info));
        sorted_ = false;
    }
    CollectionChanged();
}

QByteArray TS57::CollectionToString() const {
    ByteWriter out;
    out.Bytes(CollectionMark).U32(0).U32(charts_.size()).U64(0);
    for (const TS57MapInfo& chart : charts_) {
        const QByteArray text = chart.SaveToString();
        // The length in front of each description lets the reader find where the next one begins.
        out.U32(text.size()).Bytes(text);
    }
    return out.Data();
}

void TS57::CollectionFromString(const QByteArray& text) {
    if (text.size() < CollectionHeadSize || !text.startsWith(CollectionMark)) throw EBadData("Invalid map data");
    ByteReader in(text);
    const std::uint32_t count = in.Seek(ChartCountAt).U32();
    in.Seek(CollectionHeadSize);
    // Collected aside, so that text which breaks off or is malformed throws and leaves the present
    // charts untouched.
    std::vector<TS57MapInfo> charts;
    while (charts.size() < count) charts.push_back(TS57MapInfo::LoadFromString(ReadCountedBytes(in)));
    charts_ = std::move(charts);
    CollectionChanged();
}

void TS57::AssignDefaultDisplayScales() {
    for (auto chart = charts_.begin(); chart != charts_.end(); ++chart) {
        // A limit that is already set is kept.
        if (chart->DisplayScale > 0) continue;
        const TLatLong centre = CentreOfChartBox(chart->Extent);
        const bool covered =
            std::any_of(charts_.begin(), chart, [&](const auto& each) { return each.Contains(centre); });
        const double factor = covered ? EncScaleFactors().Covered : EncScaleFactors().Other;
        // With a factor of 2, a 1:20000 chart is shown out to 1:40000. An unknown compilation
        // scale of 0 stays 0, which the renderer takes as no limit.
        chart->DisplayScale = Round(chart->CompilationScale * factor);
    }
    InvalidateBackBuffer();
}

QString TS57::GetChartName(int index) const {
    // An index out of range throws.
    const TS57MapInfo& chart = charts_.at(index);
    return chart.ChartName.compare("NONE", Qt::CaseInsensitive) == 0 ? ChangeExtension(chart.FileName, "")
                                                                     : chart.ChartName;
}

std::optional<TLatLongBox> TS57::Extent() const {
    // Keeps the empty starting box below from ever reaching a caller.
    if (charts_.empty()) return std::nullopt;
    TLatLongBox extent = EmptyChartBox;
    for (const TS57MapInfo& chart : charts_) extent = UnionLatLongBoxes(extent, chart.Extent);
    return extent;
}

QString TS57::CollectionDescription() const {
    QStringList lines;
    for (const TS57MapInfo& chart : charts_) {
        lines += chart.ChartName;
        // Dates and update number come from the cell itself, so they appear only for open charts.
        if (chart.Chart) {
            const TS57Info& info = chart.Chart->Cell().Info;
            lines << "    Issue Date: " + info.IssueDate << "    Update Date: " + info.UpdateDate
                  << "    Update Number: " + QString::number(info.UpdateNumber);
        }
        lines << "    Agency: " + chart.Agency << "    Compilation Scale: " + chart.CompilationScaleText
              << "    Intended Use: " + chart.IntendedUse;
    }
    return lines.join("\r\n").trimmed();
}

QString TS57::ChartNameAt(const TLatLong& position) const {
    // Runs from the end, so the most detailed chart that covers the position gives the name.
    for (int i = std::ssize(charts_) - 1; i >= 0; --i) {
        if (PointInLatLongBox(position, charts_[i].Extent) && charts_[i].Contains(position)) {
            return ChangeExtension(GetChartName(i), "") + ' ' + charts_[i].CompilationScaleText;
        }
    }
    return {};
}

bool TS57::IsCovered(const TLatLong& position) const {
    return std::ranges::any_of(charts_, [&](const TS57MapInfo& chart) { return chart.Contains(position); });
}

void TS57::Render(QPainter& painter, const TCvnVectorMapping& mapping, bool useBackBuffer, bool dayColours) {
    if (charts_.empty()) return;
    bool opened = false;
    // TryOpen runs for every chart passed in, whatever came before, because |= does not
    // short-circuit.
    const auto open = [&](TS57MapInfo& chart) { opened |= TryOpen(chart); };
    renderer_->Render(painter, mapping, {charts_, open, HighlightedObject.get(), useBackBuffer, dayColours});
    // Reported once and after the drawing, however many charts were opened, so the listener does
    // not run while the list is being walked.
    if (opened && OnChartOpened) OnChartOpened();
}

void TS57::InvalidateBackBuffer() {
    renderer_->InvalidateBackBuffer();
}

std::vector<TEncQueryNode> TS57::QueryObjectsAt(const TCvnVectorMapping& mapping, const TLatLong& position) const {
    const TEncView view(mapping, 1);
    const QPointF reach(QueryReach, QueryReach);
    // A square of 20 by 20 view pixels around the position, so that points and thin lines need not
    // be hit exactly.
    const QRectF area(view.ToDevice(position) - reach, view.ToDevice(position) + reach);
    const TEncRenderLimits limits = TEncRenderLimits::Load();
    std::vector<TEncQueryNode> nodes;
    for (const TS57MapInfo& chart : std::views::reverse(charts_)) {
        // A query opens no charts; it sees those already open and not hidden by zooming out.
        if (!chart.Chart || limits.IsZoomedOutOf(chart, view.Scale)) continue;
        std::vector<TEncQueryNode> objects = QueryCell(chart.Chart->Cell(), view, area);
        if (!objects.empty()) nodes.push_back({.Caption = chart.FileName, .Children = std::move(objects)});
    }
    return nodes;
}

std::optional<TDepthRange> TS57::DepthAt(const TLatLong& position) const {
    // The finest open chart that covers the position answers first. If it has neither a depth nor
    // land there, the next coarser one is asked.
    for (const TS57MapInfo& chart : std::views::reverse(charts_)) {
        if (!chart.Chart || !chart.Contains(position)) continue;
        if (const auto depth = chart.Chart->Cell().DepthAt(position)) return depth;
        // A coarser chart may well show water where this one knows of land.
        if (IsLand(chart.Chart->Cell(), position)) break;
    }
    return std::nullopt;
}
