#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <numeric>
#include <ranges>
#include <tuple>

#include "charts/cell/decoding_threads.h"
#include "charts/cell/enc_cell.h"
#include "charts/cell/vector_table.h"
#include "platform/numbers.h"

namespace {

using enc_decoding::OnSeveralThreads;
using enc_decoding::ShareOut;
using enc_decoding::TStoredPoint;
using enc_decoding::TVector;
using enc_decoding::TVectorTable;

constexpr int EdgeRecordName = 130;
constexpr std::size_t CompilationScaleAt = 8;
constexpr std::size_t CoordinateFactorAt = 16;
constexpr std::size_t CoordinateSize = 8;
constexpr std::size_t SoundingSize = 12;
constexpr std::size_t NodePointerSize = 9;
constexpr std::size_t SpatialPointerSize = 8;
constexpr std::size_t FeaturePointerSize = 9;
/// The subfield format of every coordinate in SG2D and SG3D: a signed binary integer of four bytes.
constexpr QStringView CoordinateFormat = u"b24";

// Values in the pointer fields.
constexpr int BeginningNode = 1;
constexpr int EndNode = 2;
constexpr int ReverseOrientation = 2;
constexpr int TruncatedBoundary = 3;
constexpr int Masked = 1;

/// The points of its nodes that an edge decoded ahead holds, one at each end.
constexpr std::size_t NodesOfAnEdge = 2;

/// A sound cell's features use each stored point of its edges a few times (four in the charts at hand): an edge bounds
/// two areas and a few more that cover the cell, and lies under a line. A cell that names its edges far more often,
/// one edge in thousands of features, would cost uses times points to draw; the uses beyond this allowance are dropped.
constexpr std::size_t UsesOfEachPoint = 16;
/// Enough for any small cell, whatever it shares.
constexpr std::size_t LeastPointUses = 1 << 16;
constexpr const char* OverUsed = "The cell names its edges more often than it holds points";

/// What was wrong with an edge as its record gives it: noted once a feature uses the edge, as though it were decoded
/// then.
struct TDecodedEdge {
    bool NodeMissing = false;
    bool NoCoordinates = false;
    /// Left until a feature uses it: a node of more than one point, which each edge would copy.
    bool Deferred = false;
    /// Deferred, and then refused undecoded: its points were more than the cell's allowance had left.
    bool OverUsed = false;
};

/// A feature's pointer to a vector record.
struct TVectorUse {
    enum class TKind : std::uint8_t { Missing, Node, Edge };
    TKind Kind = TKind::Missing;
    bool Reversed = false;
    bool Hidden = false;
    /// Of an edge, its place among the edges decoded ahead.
    int Decoded = -1;
};

/// What a feature's record gives beside the feature, which is read into its place in the cell: the vectors that it
/// names, before it takes its edges. Those lie in one list for all features, at the place that the index gave them.
struct TFeatureDraft {
    /// False for a record that holds no feature, whose place is given to the next feature.
    bool IsFeature = false;
    /// Nodes whose points were dropped, beyond the cell's allowance.
    bool NodesOverUsed = false;
    std::uint32_t Uses = 0;
    std::optional<std::uint64_t> Name;
    std::vector<std::uint64_t> Related;
};

/// Follows pointers through a table of all vector records, so that the order of records does not matter.
class TCellDecoder {
public:
    explicit TCellDecoder(const TS57File& file) : file_(file) {}

    TEncCell Decode() {
        cell_.Info = file_.Info;
        CheckCoordinateFormats();
        ReadDatasetParameters();
        IndexVectors();
        pointUsesLeft_ = LeastPointUses + UsesOfEachPoint * storedPoints_;
        nodePointUsesLeft_ = pointUsesLeft_;
        ReadAhead();
        for (std::size_t i = 0; i < drafts_.size(); ++i) AddFeature(drafts_[i], i);
        cell_.Features.erase(cell_.Features.begin() + added_, cell_.Features.end());
        PlaceEdges();
        cell_.EdgeRanks = enc_decoding::TLazyRanks(cell_.Edges.size(), cell_.EdgePoints.size());
        JoinAllEdges();
        decoded_ = {};
        drafts_ = {};
        uses_ = {};
        LinkFeatures();
        std::vector<TLatLongBox> boxes;
        boxes.reserve(cell_.Features.size());
        for (const TEncFeature& feature : cell_.Features) {
            boxes.push_back(feature.Bounds);
            if (feature.ObjectClass == S57Class::DEPARE) {
                cell_.DeepestContour = std::max(cell_.DeepestContour, feature.Number(S57Attr::DRVAL1).value_or(0));
            }
            cell_.Extent = UnionLatLongBoxes(cell_.Extent, feature.Bounds);
        }
        if (cell_.Extent == EmptyChartBox) throw ES57File("The cell holds no chart objects");
        cell_.Index = TEncSpatialIndex(boxes);
        return std::move(cell_);
    }

private:
    /// Of the feature that is being added.
    void NoteFlaw(const char* flaw) {
        if (!cell_.Flaw.isEmpty()) return;
        cell_.Flaw = flaw;
        flawOf_ = current_;
    }

    /// The coordinates are read as four-byte integers. A cell whose own description of its coordinate fields says
    /// otherwise would be drawn in the wrong place; one that does not describe them is taken to store them so.
    void CheckCoordinateFormats() const {
        for (const std::string_view tag : {"SG2D", "SG3D"}) {
            const std::vector<TIso8211Variable> subfields = file_.DDR.GetVariables(tag);
            if (!std::ranges::all_of(subfields,
                                     [](const auto& subfield) { return subfield.Format == CoordinateFormat; }))
                throw ES57File("The cell stores its coordinates in a form that cannot be read");
        }
    }

    void ReadDatasetParameters() {
        const auto record =
            std::ranges::find_if(file_.Records, [](const auto& each) { return each.FindField("DSPM"); });
        if (record != file_.Records.end()) {
            ByteReader in = record->FindField("DSPM")->Reader();
            cell_.CompilationScale = in.Seek(CompilationScaleAt).I32();
            coordinateFactor_ = in.Seek(CoordinateFactorAt).U32();
            soundingFactor_ = in.U32();
        }
        if (coordinateFactor_ == 0 || soundingFactor_ == 0) throw ES57File("The cell has no data set parameters");
    }

    /// What the index takes of a record: 24 bytes, for the 70,000 records of a large cell.
    struct TRecordSummary {
        TRecordIdentity Vector = 0;
        /// Of a vector record its points, soundings among them; of a feature record, its pointers to vectors.
        std::uint32_t Points = 0;
        bool IsVector = false;
        bool IsFeature = false;
        bool HasSoundings = false;
        /// The first point, as stored.
        TStoredPoint First{};
    };

    static TRecordSummary Summarize(const TIso8211Record& record) {
        const TIso8211Field* identifier = record.FindField("VRID");
        if (!identifier)
            return {.Points = static_cast<std::uint32_t>(SpatialPointersOf(record)),
                    .IsFeature = record.FindField("FRID") != nullptr};
        ByteReader in = identifier->Reader();
        TRecordSummary summary{.Vector = ReadRecordIdentity(in), .IsVector = true};
        for (const TIso8211Field& field : record.Fields) {
            if (field.HasTag("SG3D")) {
                summary.Points += static_cast<std::uint32_t>(field.Data.size() / SoundingSize);
                summary.HasSoundings = true;
            }
            if (!field.HasTag("SG2D")) continue;
            const std::size_t points = field.Data.size() / CoordinateSize;
            if (summary.Points == 0 && points > 0) std::memcpy(summary.First.data(), field.Data.data(), CoordinateSize);
            summary.Points += static_cast<std::uint32_t>(points);
        }
        return summary;
    }

    /// Also lists the edges, so that they can be decoded before any feature uses them. The records are looked
    /// through on several cores, and indexed in their order.
    void IndexVectors() {
        constexpr std::size_t RecordsATurn = 256;
        std::vector<TRecordSummary> summaries(file_.Records.size());
        ShareOut(summaries.size(), RecordsATurn, [&](std::size_t i) { summaries[i] = Summarize(file_.Records[i]); });
        vectors_ = TVectorTable(
            summaries | std::views::filter(&TRecordSummary::IsVector) | std::views::transform(&TRecordSummary::Vector),
            file_.Records);
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            const TRecordSummary& summary = summaries[i];
            if (!summary.IsVector) {
                if (summary.IsFeature) {
                    featureRecords_.push_back(&file_.Records[i]);
                    usesRoom_.push_back(usesRoom_.back() + summary.Points);
                }
                continue;
            }
            const bool isEdge = summary.Vector >> 32 == EdgeRecordName;
            vectors_.Add(
                summary.Vector, i, isEdge ? int(edgeRecords_.size()) : -1,
                !isEdge && summary.Points == 1 && !summary.HasSoundings ? std::optional(summary.First) : std::nullopt);
            if (isEdge) {
                edgeRecords_.push_back(&file_.Records[i]);
                edgeRoom_.push_back(edgeRoom_.back() + summary.Points + NodesOfAnEdge);
                // An edge holds the place of its points in four bytes.
                if (edgeRoom_.back() > std::numeric_limits<std::uint32_t>::max()) {
                    throw EBadData("The cell has too many points");
                }
            }
            storedPoints_ += summary.Points;
        }
    }

    /// Calls `take` with a reader at each element of the record's fields of that tag.
    template <class TTake>
    static void ForEachElement(const TIso8211Record& record, std::string_view tag, std::size_t size, TTake take) {
        for (const TIso8211Field& field : record.Fields) {
            if (!field.HasTag(tag)) continue;
            for (ByteReader in = field.Reader(); in.Remaining() >= size;) take(in);
        }
    }

    TLatLong ReadPosition(ByteReader& in) const { return {in.I32() / coordinateFactor_, in.I32() / coordinateFactor_}; }
    TLatLong PositionOf(const TStoredPoint& point) const {
        return {point[0] / coordinateFactor_, point[1] / coordinateFactor_};
    }

    /// Reads the pairs straight from the field, they being most of a cell's bytes, to `to`, which has room for the
    /// record's points. Returns the end of those written.
    TLatLong* CopyCoordinates(const TIso8211Record& record, TLatLong* to) const {
        for (const TIso8211Field& field : record.Fields) {
            if (!field.HasTag("SG2D")) continue;
            const std::size_t count = field.Data.size() / CoordinateSize;
            for (const char* at = field.Data.data(); at < field.Data.data() + count * CoordinateSize;
                 at += CoordinateSize) {
                TStoredPoint point;
                std::memcpy(point.data(), at, CoordinateSize);
                *to++ = PositionOf(point);
            }
        }
        return to;
    }

    void AppendCoordinates(const TIso8211Record& record, TLatLongArray& points) const {
        const std::size_t first = points.size();
        points.resize(first + PointsOf(record));
        CopyCoordinates(record, points.data() + first);
    }

    /// Each edge with its points and bounds, and each feature with its attributes and the vectors that it names, on
    /// its own: the cores share them out in turns. Only reads the records and the table.
    void ReadAhead() {
        constexpr std::size_t RecordsATurn = 64;
        const std::size_t edges = edgeRecords_.size();
        decoded_.resize(edges);
        // The edges are decoded where the cell will hold them, and put in their order once the features have taken
        // them: a list of the edges decoded ahead would take as much fresh memory again. Their points lie at the
        // places that the index gave them.
        cell_.Edges.resize(edges);
        cell_.EdgePoints.resize(edgeRoom_.back());
        edgeOfDecoded_.resize(edges);
        drafts_.resize(featureRecords_.size());
        uses_.resize(usesRoom_.back());
        // Each feature is read into its place: a list of drafts that held them would take as much fresh memory again.
        cell_.Features.resize(featureRecords_.size());
        ShareOut(edges + drafts_.size(), RecordsATurn, [&](std::size_t i) {
            if (i < edges) {
                decoded_[i] = DecodeEdge(i, true, 0);
            } else {
                drafts_[i - edges] = DraftFeature(i - edges, cell_.Features[i - edges]);
            }
        });
    }

    static std::size_t PointsOf(const TIso8211Record& record) {
        std::size_t points = 0;
        for (const TIso8211Field& field : record.Fields) {
            if (field.HasTag("SG2D")) points += field.Data.size() / CoordinateSize;
        }
        return points;
    }

    static std::size_t SoundingsOf(const TIso8211Record& record) {
        std::size_t soundings = 0;
        for (const TIso8211Field& field : record.Fields) {
            if (field.HasTag("SG3D")) soundings += field.Data.size() / SoundingSize;
        }
        return soundings;
    }

    static std::size_t PointsOfNode(const TVector& node) { return node.OnlyPoint ? 1 : PointsOf(*node.Record); }

    TLatLong* CopyNode(const TVector& node, TLatLong* to) const {
        if (!node.OnlyPoint) return CopyCoordinates(*node.Record, to);
        *to = PositionOf(*node.OnlyPoint);
        return to + 1;
    }

    /// Decodes the edge at that place among those decoded ahead into its place in the cell. `ahead` defers an edge
    /// whose nodes hold more than a point each: many edges that shared such a node would hold it many times over,
    /// though no feature used them. Its points go at the place that the index gave them, and those of an edge
    /// deferred, at the end of the cell's points. One deferred is refused undecoded if its points would be more than
    /// `mostPoints`, so that many edges on a node of many points cost no more than the features may use.
    TDecodedEdge DecodeEdge(std::size_t index, bool ahead, std::size_t mostPoints) {
        const TIso8211Record& record = *edgeRecords_[index];
        TDecodedEdge decoded;
        std::optional<TVector> start;
        std::optional<TVector> end;
        ForEachElement(record, "VRPT", NodePointerSize, [&](ByteReader& in) {
            const std::optional<TVector> node = vectors_.Find(ReadRecordIdentity(in));
            decoded.NodeMissing |= !node;
            const int topology = in.Skip(2).U8();
            in.Skip(1);
            if (topology == BeginningNode) start = node;
            if (topology == EndNode) end = node;
        });
        if (ahead && ((start && PointsOfNode(*start) > 1) || (end && PointsOfNode(*end) > 1))) {
            decoded.Deferred = true;
            return decoded;
        }
        std::size_t first = edgeRoom_[index];
        if (!ahead) {
            first = cell_.EdgePoints.size();
            const std::size_t room =
                (start ? PointsOfNode(*start) : 0) + PointsOf(record) + (end ? PointsOfNode(*end) : 0);
            if (room > mostPoints) {
                decoded.OverUsed = true;
                return decoded;
            }
            if (first + room > std::numeric_limits<std::uint32_t>::max())
                throw EBadData("The cell has too many points");
            cell_.EdgePoints.resize(first + room);
        }
        TLatLong* const begin = cell_.EdgePoints.data() + first;
        TLatLong* at = begin;
        if (start) at = CopyNode(*start, at);
        at = CopyCoordinates(record, at);
        if (end) at = CopyNode(*end, at);
        TEncEdge& edge = cell_.Edges[index];
        edge = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(at - begin)};
        decoded.NoCoordinates = edge.Count < 2;
        if (decoded.NoCoordinates) return decoded;
        const std::span<const TLatLong> points(begin, at);
        for (const TLatLong& point : points) ExtendChartBox(edge.Bounds, point);
        return decoded;
    }

    /// The edge's place in the cell, where the first feature that uses it puts it.
    std::optional<int> TakeEdge(int index) {
        TDecodedEdge& decoded = decoded_[index];
        if (decoded.Deferred) decoded = DecodeEdge(index, false, pointUsesLeft_);
        if (decoded.NodeMissing) NoteFlaw("A spatial record is missing");
        if (decoded.OverUsed) {
            NoteFlaw(OverUsed);
            return std::nullopt;
        }
        if (decoded.NoCoordinates) {
            NoteFlaw("An edge has no coordinates");
            return std::nullopt;
        }
        edgePoints_.push_back(cell_.Edges[index].Count);
        edgeOrder_.push_back(index);
        return edgeOrder_.size() - 1;
    }

    /// Puts each edge that the features took at its place in the cell, in the order of their first uses, and drops
    /// the others.
    void PlaceEdges() {
        std::vector<int> placeOf(cell_.Edges.size(), -1);
        for (std::size_t place = 0; place < edgeOrder_.size(); ++place) placeOf[edgeOrder_[place]] = int(place);
        // Each swap puts one edge at its place for good.
        for (std::size_t i = 0; i < placeOf.size(); ++i) {
            while (placeOf[i] >= 0 && std::size_t(placeOf[i]) != i) {
                const std::size_t place = placeOf[i];
                std::swap(cell_.Edges[i], cell_.Edges[place]);
                std::swap(placeOf[i], placeOf[place]);
            }
        }
        cell_.Edges.erase(cell_.Edges.begin() + edgeOrder_.size(), cell_.Edges.end());
        for (const int land : landEdges_) cell_.Edges[land].BordersLand = true;
    }

    const TLatLong& StartOf(const TEncEdgeUse& use) const {
        const TEncEdge& edge = cell_.Edges[use.Edge];
        return cell_.EdgePoints[edge.First + (use.Reversed ? edge.Count - 1 : 0)];
    }
    const TLatLong& EndOf(const TEncEdgeUse& use) const { return StartOf({use.Edge, !use.Reversed}); }
    bool IsClosed(const TEncChain& chain) const { return StartOf(chain.front()) == EndOf(chain.back()); }

    /// Whether `next` begins another chain after one from `first` to `last`.
    bool Breaks(const TEncEdgeUse& first, const TEncEdgeUse& last, const TEncEdgeUse& next, bool asRings) const {
        return EndOf(last) != StartOf(next) || (asRings && StartOf(first) == EndOf(last));
    }

    /// Splits the feature's one chain of uses into chains of edges that join, in their stored order. Most features
    /// join whole, and keep their list.
    void JoinEdges(std::vector<TEncChain>& chains, bool asRings) const {
        if (chains.empty()) return;
        const TEncChain& uses = chains.front();
        std::size_t joined = 1;
        while (joined < uses.size() && !Breaks(uses.front(), uses[joined - 1], uses[joined], asRings)) ++joined;
        if (joined == uses.size()) return;
        const TEncChain all = std::move(chains.front());
        chains.clear();
        for (const TEncEdgeUse& use : all) {
            if (chains.empty() || Breaks(chains.back().front(), chains.back().back(), use, asRings)) {
                chains.emplace_back();
            }
            chains.back().push_back(use);
        }
    }

    /// Updates leave the edges of some areas out of order. False when one stays open, those before it closed. A chain
    /// goes on with the first after it that has an end where it ends, found in a list of the ends sorted by place:
    /// looked for among all the chains left, a ring of many edges stored out of order took edges times edges.
    bool CloseRings(std::vector<TEncChain>& chains) const {
        if (std::ranges::all_of(chains, [&](const TEncChain& chain) { return IsClosed(chain); })) return true;
        struct TEnd {
            TLatLong At;
            std::uint32_t Chain;
        };
        const auto order = [](const TEnd& end) { return std::tuple(end.At.Latitude, end.At.Longitude, end.Chain); };
        std::vector<TEnd> ends;
        ends.reserve(2 * chains.size());
        for (std::uint32_t j = 0; j < chains.size(); ++j) {
            ends.push_back({StartOf(chains[j].front()), j});
            ends.push_back({EndOf(chains[j].back()), j});
        }
        std::ranges::sort(ends, {}, order);
        constexpr std::uint32_t NoPlace = std::numeric_limits<std::uint32_t>::max();
        std::vector<std::array<std::uint32_t, 2>> placesOf(chains.size(), {NoPlace, NoPlace});
        for (std::uint32_t k = 0; k < ends.size(); ++k) {
            auto& places = placesOf[ends[k].Chain];
            places[places[0] == NoPlace ? 0 : 1] = k;
        }
        // At each place of the list, the first place from there whose chain is left, found with its path halved.
        std::vector<std::uint32_t> left(ends.size() + 1);
        std::iota(left.begin(), left.end(), 0);
        const auto firstLeft = [&](std::uint32_t at) {
            while (left[at] != at) at = left[at] = left[left[at]];
            return at;
        };
        std::vector<char> taken(chains.size());
        const auto dropTaken = [&] {
            std::size_t kept = 0;
            for (std::size_t j = 0; j < chains.size(); ++j) {
                if (taken[j]) continue;
                if (kept != j) chains[kept] = std::move(chains[j]);
                ++kept;
            }
            chains.resize(kept);
        };
        for (std::uint32_t i = 0; i < chains.size(); ++i) {
            if (taken[i]) continue;
            while (!IsClosed(chains[i])) {
                const TLatLong end = EndOf(chains[i].back());
                const auto after =
                    std::ranges::lower_bound(ends, std::tuple(end.Latitude, end.Longitude, i + 1), {}, order);
                const std::uint32_t found = firstLeft(std::uint32_t(after - ends.begin()));
                if (found == ends.size() || ends[found].At != end) {
                    dropTaken();
                    return false;
                }
                TEncChain& next = chains[ends[found].Chain];
                if (StartOf(next.front()) != end) {
                    std::ranges::reverse(next);
                    for (TEncEdgeUse& use : next) use.Reversed = !use.Reversed;
                }
                chains[i].insert(chains[i].end(), next.begin(), next.end());
                next = {};
                taken[ends[found].Chain] = true;
                for (const std::uint32_t place : placesOf[ends[found].Chain]) left[place] = place + 1;
            }
        }
        dropTaken();
        return true;
    }

    /// False for a node of more points than the cell's allowance has left, which is left out: many features on one
    /// node of many points would cost uses times points. A node of one point costs no more than its pointer.
    bool AddNode(const TVector& node, TEncFeature& feature) {
        const bool soundings = feature.ObjectClass == S57Class::SOUNDG;
        if (node.OnlyPoint && !soundings) {
            feature.Points.push_back(PositionOf(*node.OnlyPoint));
            return true;
        }
        const std::size_t points = soundings ? SoundingsOf(*node.Record) : PointsOf(*node.Record);
        if (points > 1 && !TakeNodePoints(points)) return false;
        if (!soundings) {
            AppendCoordinates(*node.Record, feature.Points);
            return true;
        }
        ForEachElement(*node.Record, "SG3D", SoundingSize, [&](ByteReader& in) {
            feature.Points.push_back(ReadPosition(in));
            feature.Depths.push_back(in.I32() / soundingFactor_);
        });
        return true;
    }

    /// The features are drafted on several cores, which share the allowance of the nodes' points.
    bool TakeNodePoints(std::size_t points) {
        std::size_t left = nodePointUsesLeft_.load(std::memory_order_relaxed);
        do {
            if (points > left) return false;
        } while (!nodePointUsesLeft_.compare_exchange_weak(left, left - points, std::memory_order_relaxed));
        return true;
    }

    /// False for a use that the feature has made already, in the same direction, and for uses beyond the cell's
    /// allowance: no sound feature goes along one edge twice the same way.
    bool TakeUse(int edge, bool reversed) {
        const int feature = int(current_);
        if (lastUser_.size() < edgeOrder_.size()) lastUser_.resize(edgeOrder_.size(), {-1, -1});
        int& last = lastUser_[edge][reversed ? 1 : 0];
        if (last == feature) {
            NoteFlaw("A feature names one edge more than once");
            return false;
        }
        last = feature;
        const std::size_t points = edgePoints_[edge];
        if (points > pointUsesLeft_) {
            NoteFlaw(OverUsed);
            return false;
        }
        pointUsesLeft_ -= points;
        return true;
    }

    /// In the order of the features, as the cell numbers its edges by their first use.
    void TakeEdges(std::span<const TVectorUse> pointers, TEncFeature& feature) {
        TEncChain uses;
        uses.reserve(std::ranges::count(pointers, TVectorUse::TKind::Edge, &TVectorUse::Kind));
        for (const TVectorUse& pointer : pointers) {
            if (pointer.Kind == TVectorUse::TKind::Missing) NoteFlaw("A spatial record is missing");
            if (pointer.Kind != TVectorUse::TKind::Edge) continue;
            std::optional<int>& edge = edgeOfDecoded_[pointer.Decoded];
            if (!edge) edge = TakeEdge(pointer.Decoded);
            if (!edge || !TakeUse(*edge, pointer.Reversed)) continue;
            uses.push_back({*edge, pointer.Reversed, pointer.Hidden});
        }
        if (feature.ObjectClass == S57Class::LNDARE) {
            for (const TEncEdgeUse& use : uses) landEdges_.push_back(use.Edge);
        }
        // Joined once every feature has taken its edges.
        if (!uses.empty()) feature.Chains.push_back(std::move(uses));
    }

    /// Joins the edges of each feature on its own, so the cores share them out. An area left open is a flaw of its
    /// feature, after those of its edges.
    void JoinAllEdges() {
        constexpr std::size_t FeaturesATurn = 64;
        std::vector<char> open(cell_.Features.size());
        ShareOut(cell_.Features.size(), FeaturesATurn, [&](std::size_t i) {
            TEncFeature& feature = cell_.Features[i];
            const bool isArea = feature.Primitive == S57Primitive::Area;
            JoinEdges(feature.Chains, isArea);
            open[i] = isArea && !CloseRings(feature.Chains);
            for (const TEncChain& chain : feature.Chains) {
                for (const TEncEdgeUse& use : chain)
                    feature.Bounds = UnionLatLongBoxes(feature.Bounds, cell_.Edges[use.Edge].Bounds);
            }
            for (const TLatLong& point : feature.Points) ExtendChartBox(feature.Bounds, point);
        });
        const auto firstOpen = std::ranges::find(open, char(true));
        if (firstOpen != open.end() && (cell_.Flaw.isEmpty() || std::size_t(firstOpen - open.begin()) < flawOf_)) {
            cell_.Flaw = "An area is not closed";
        }
    }

    static std::size_t SpatialPointersOf(const TIso8211Record& record) {
        std::size_t pointers = 0;
        for (const TIso8211Field& field : record.Fields) {
            if (field.HasTag("FSPT")) pointers += field.Data.size() / SpatialPointerSize;
        }
        return pointers;
    }

    /// The vectors that the draft of that place names.
    std::span<const TVectorUse> UsesOf(const TFeatureDraft& draft, std::size_t place) const {
        return std::span(uses_).subspan(usesRoom_[place], draft.Uses);
    }

    /// Reads the feature record of that place. Looks the vectors up in the table, which it only reads, and takes
    /// the points of the nodes.
    TFeatureDraft DraftFeature(std::size_t place, TEncFeature& feature) {
        const TIso8211Record& record = *featureRecords_[place];
        TFeatureDraft draft;
        std::optional<TS57Feature> head = TS57Feature::ReadWithoutAttributes(record);
        if (!head) return draft;
        draft.IsFeature = true;
        feature = TEncFeature{std::move(*head)};
        feature.Attributes = TS57Feature::ReadAttributes(record, file_.Info.NationalEncoding);
        TVectorUse* const uses = uses_.data() + usesRoom_[place];
        ForEachElement(record, "FSPT", SpatialPointerSize, [&](ByteReader& in) {
            const TRecordIdentity identity = ReadRecordIdentity(in);
            const bool reversed = in.U8() == ReverseOrientation;
            const bool truncated = in.U8() == TruncatedBoundary;
            const bool masked = in.U8() == Masked;
            const std::optional<TVector> vector = vectors_.Find(identity);
            const bool isEdge = identity >> 32 == EdgeRecordName;
            if (vector && !isEdge) draft.NodesOverUsed |= !AddNode(*vector, feature);
            using enum TVectorUse::TKind;
            uses[draft.Uses++] = {!vector  ? Missing
                                  : isEdge ? Edge
                                           : Node,
                                  reversed, truncated || masked, vector ? vector->Decoded : -1};
        });
        if (const TIso8211Field* name = record.FindField("FOID")) draft.Name = name->Reader().U64();
        ForEachElement(record, "FFPT", FeaturePointerSize + 1, [&](ByteReader& in) {
            draft.Related.push_back(in.U64());
            in.Skip(1).BytesUntil(UnitTerminator);
        });
        return draft;
    }

    /// The feature read in place `read` moves up to the next place in the cell.
    void AddFeature(TFeatureDraft& draft, std::size_t read) {
        if (!draft.IsFeature) return;
        const int index = int(added_++);
        if (std::size_t(index) != read) cell_.Features[index] = std::move(cell_.Features[read]);
        current_ = index;
        if (draft.NodesOverUsed) NoteFlaw(OverUsed);
        TakeEdges(UsesOf(draft, read), cell_.Features[index]);
        if (draft.Name) featureNames_.emplace_back(*draft.Name, index);
        for (const std::uint64_t name : draft.Related) relations_.emplace_back(index, name);
    }

    /// A pointer may name a feature of another cell; that is no flaw.
    void LinkFeatures() {
        // Of features with the same name, the last counts.
        std::ranges::stable_sort(featureNames_, {}, &TFeatureName::first);
        for (const auto& [index, name] : relations_) {
            const auto found = std::ranges::upper_bound(featureNames_, name, {}, &TFeatureName::first);
            if (found != featureNames_.begin() && std::prev(found)->first == name) {
                cell_.Features[index].Related.push_back(std::prev(found)->second);
            }
        }
    }

    const TS57File& file_;
    TEncCell cell_;
    double coordinateFactor_ = 0;
    double soundingFactor_ = 0;
    TVectorTable vectors_;
    /// The records of the edges and of the features, and what each gives, until the features are added.
    std::vector<const TIso8211Record*> edgeRecords_;
    std::vector<const TIso8211Record*> featureRecords_;
    /// Where the points of each edge decoded ahead begin among the cell's, and after the last, the end of them.
    std::vector<std::size_t> edgeRoom_{0};
    std::vector<TDecodedEdge> decoded_;
    /// For each edge decoded ahead, its place in the cell once a feature first used it; and the points of each edge
    /// of the cell. Kept apart, so that the features find them without visiting the table or the edges.
    std::vector<std::optional<int>> edgeOfDecoded_;
    std::vector<std::size_t> edgePoints_;
    /// The edge decoded ahead at each place in the cell, and the places of the edges that border land.
    std::vector<int> edgeOrder_;
    std::vector<int> landEdges_;
    std::vector<TFeatureDraft> drafts_;
    /// The vectors that the drafts name, and where those of each begin, and after the last, their end.
    std::vector<TVectorUse> uses_;
    std::vector<std::size_t> usesRoom_{0};
    /// The feature of the first flaw.
    std::size_t flawOf_ = 0;
    /// The features added so far, and the place of the one that is being added.
    std::size_t added_ = 0;
    std::size_t current_ = 0;
    /// The coordinates of the vector records, and what the features may still use of them.
    std::size_t storedPoints_ = 0;
    std::size_t pointUsesLeft_ = 0;
    /// The nodes' points have an allowance of their own, since the features take them ahead, on several cores.
    std::atomic<std::size_t> nodePointUsesLeft_ = 0;
    /// For each edge, the feature that last went along it forwards, and backwards.
    std::vector<std::array<int, 2>> lastUser_;
    /// The FOID of each feature that has one, and its place, in a list that is sorted before it is searched.
    using TFeatureName = std::pair<std::uint64_t, int>;
    std::vector<TFeatureName> featureNames_;
    std::vector<std::pair<int, std::uint64_t>> relations_;
};

}  // namespace

TEncCell TEncCell::Decode(const TS57File& file) {
    return TCellDecoder(file).Decode();
}
