/*
 * Answers what lies at a place on one cell, as a tree of nodes. The cell's index yields candidates
 * by bounding box, exact tests against the view's rectangle thin them out, and the rest are ranked
 * and turned into nodes with their attributes, related objects and a copy of their geometry. What
 * only describes the chart is gathered in a last node of its own.
 */
#include "charts/engine/enc_query.h"

#include <set>

#include "charts/drawing/chart_view.h"
#include "charts/presentation/chart_texts.h"
#include "charts/s57/s57_dictionary.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

constexpr int DeepestRelation = 8;

bool IsVertical(S57Attr code) {
    using enum S57Attr;
    static const std::set codes{BURDEP, DRVAL1, DRVAL2, ELEVAT, HEIGHT, VALDCO,
                                VALSOU, VERCLR, VERCCL, VERCOP, VERCSA, VERLEN};
    return codes.contains(code);
}

// Class codes from M_ACCY upwards describe the chart, except the inland block from 17000 to 17299,
// whose classes are real objects. Within that block 17018 is again a description: 17005 is listed
// as an object, 17018 goes under "Chart Info".
bool DescribesChart(S57Class objectClass) {
    constexpr int FirstInlandClass = 17000;
    constexpr int LastInlandClass = 17299;
    constexpr int InlandSystemOfMarks = 17018;
    const int code = static_cast<int>(objectClass);
    const bool inland = code >= FirstInlandClass && code <= LastInlandClass && code != InlandSystemOfMarks;
    return objectClass >= S57Class::M_ACCY && !inland;
}

class TCellQuery {
public:
    TCellQuery(const TEncCell& cell, const TEncView& view, const QRectF& area)
        : cell_(cell), view_(view), area_(area), box_(view.BoxOf(area)) {}

    std::vector<TEncQueryNode> Run() const {
        std::vector<int> found = cell_.Index.Find(box_);
        // The index compares boxes only, so a long diagonal line may be found although it passes
        // far from the area.
        std::erase_if(found, [&](int index) { return !IsHit(cell_.Features[index]); });
        if (found.empty()) return {};
        // The sort is stable, so objects of equal rank stay in the order the index gave them.
        std::ranges::stable_sort(found, {}, [&](int index) { return Rank(cell_.Features[index]); });
        std::vector<TEncQueryNode> nodes;
        TEncQueryNode chartInfo{"Chart Info"};
        for (const int index : found) {
            (DescribesChart(cell_.Features[index].ObjectClass) ? chartInfo.Children : nodes)
                .push_back(ObjectNode(index));
        }
        // Added even without children, as soon as any object was hit.
        nodes.push_back(std::move(chartInfo));
        return nodes;
    }

private:
    bool Encloses(const TEncFeature& feature) const { return cell_.AreaContains(feature, CentreOfChartBox(box_)); }

    /// A structure comes before its equipment, and an area around the position before one that is only near.
    std::pair<S57Primitive, bool> Rank(const TEncFeature& feature) const {
        // False sorts before true. Features with points come first when they have related objects;
        // the others come first when they enclose the centre.
        return {feature.Primitive, feature.Points.empty() ? !Encloses(feature) : feature.Related.empty()};
    }

    bool Touches(const TEncEdge& edge) const {
        if (!LatLongBoxesIntersect(edge.Bounds, box_)) return false;
        const auto crosses = [&](const TLatLong& from, const TLatLong& to) {
            return ShareInside({view_.ToDevice(from), view_.ToDevice(to)}, area_).has_value();
        };
        const std::span<const TLatLong> points = cell_.PointsOf(edge);
        // Used here to walk the segments: each pair of neighbouring points is tested until one
        // segment reaches into the area. An edge of fewer than two points never touches.
        return std::ranges::adjacent_find(points, crosses) != points.end();
    }

    bool IsHit(const TEncFeature& feature) const {
        const auto inArea = [&](const TLatLong& point) { return area_.contains(view_.ToDevice(point)); };
        const auto touches = [&](const TEncChain& chain) {
            return std::ranges::any_of(chain, [&](const TEncEdgeUse& use) { return Touches(cell_.Edges[use.Edge]); });
        };
        // The last test catches an area so large that all its edges lie outside the rectangle.
        return std::ranges::any_of(feature.Points, inArea) || std::ranges::any_of(feature.Chains, touches) ||
               Encloses(feature);
    }

    TEncQueryNode ObjectNode(int index) const {
        const TEncFeature& feature = cell_.Features[index];
        // A fresh set for each object found, so a related object may appear again under another
        // top node.
        std::set<int> listed;
        TEncQueryNode node = NodeWithRelations(index, listed, 0);
        TMetricsObject metrics = MetricsOf(cell_, feature);
        if (!feature.Depths.empty()) {
            // One feature holds many soundings; the nearest is meant.
            const auto nearest = std::ranges::min_element(feature.Points, {}, [&](const TLatLong& point) {
                return QLineF(view_.ToDevice(point), area_.center()).length();
            });
            // Narrows the geometry to the one sounding, so that a highlight marks it and not the
            // whole group.
            metrics.Parts = {{*nearest}};
            // Points and Depths run in parallel: the position of the nearest point is also that of
            // its depth.
            node.Lines.prepend("Depth = " +
                               VerticalText(feature.Depths[nearest - feature.Points.begin()], GetDepthUnits()));
        }
        node.Metrics = std::make_shared<TMetricsObject>(std::move(metrics));
        return node;
    }

    /// Relations may run in a circle, so each object is listed once.
    TEncQueryNode NodeWithRelations(int index, std::set<int>& listed, int depth) const {
        const TEncFeature& feature = cell_.Features[index];
        TEncQueryNode node{S57ClassName(feature.ObjectClass), AttributeLinesOf(feature)};
        // The raw lines follow the readable ones and repeat the attributes by code and stored
        // value.
        if (raw_) {
            node.Caption = FormatInvariant("%s [%d, %8.8X]", node.Caption, static_cast<int>(feature.ObjectClass),
                                           feature.RecordId);
            for (const TS57Attribute& attribute : feature.Attributes) {
                node.Lines += FormatInvariant("%d = %s", static_cast<int>(attribute.Code), attribute.Value.ToString());
            }
        }
        // Marked before descending, so that a relation back to this object is not followed. The
        // walk goes depth first: if A relates to B and C, and B to C, then C appears under B and
        // not again under A.
        listed.insert(index);
        for (const int related : feature.Related) {
            // The object found has depth 0, so nodes at depth 8 are the last and get no children.
            if (depth < DeepestRelation && !listed.contains(related)) {
                node.Children.push_back(NodeWithRelations(related, listed, depth + 1));
            }
        }
        return node;
    }

    const TEncCell& cell_;
    const TEncView& view_;
    QRectF area_;
    TLatLongBox box_;
    bool raw_ = EncRawObjectData.Get();
};

}  // namespace

TMetricsObject MetricsOf(const TEncCell& cell, const TEncFeature& feature) {
    TMetricsObject metrics{feature.ObjectClass, feature.Primitive};
    for (const TLatLong& point : feature.Points) metrics.Parts.push_back({point});
    for (const TEncChain& chain : feature.Chains) metrics.Parts.push_back(cell.PointsOf(chain));
    return metrics;
}

QStringList AttributeLinesOf(const TS57Feature& feature) {
    QStringList lines;
    for (const TS57Attribute& attribute : feature.Attributes) {
        // Only a vertical value that parses as a number is converted to the user's units; anything
        // else falls back to the dictionary's text.
        const auto metres = IsVertical(attribute.Code) ? ParseDouble(attribute.Value.View()) : std::nullopt;
        lines += S57AttributeName(attribute.Code) + " = " +
                 (metres ? VerticalText(*metres, GetDepthUnits()) : S57ValueText(attribute));
    }
    return lines;
}

std::vector<TEncQueryNode> QueryCell(const TEncCell& cell, const TEncView& view, const QRectF& area) {
    return TCellQuery(cell, view, area).Run();
}
