/*
 * Turns each path into a track line once, when it is added, and keeps the two together in one
 * entry.
 */
#include "mapview/paths/path_layer.h"

namespace {

/// The width comes from a file.
constexpr int WidestPen = 100;

}  // namespace

const TCvnPath& TPathLayer::Add(TCvnPath path) {
    TEntry& entry = entries_.emplace_back();
    entry.Path = std::move(path);
    entry.Line.SetLineColor(entry.Path.Color);
    // A width of 250 is drawn as 100 and a negative one as 0, while the stored path keeps its own.
    entry.Line.SetLineWidth(std::clamp(entry.Path.Width, 0, WidestPen));
    for (const TLatLong& point : entry.Path.Points) entry.Line.AddPoint({point});
    lines_.Add(entry.Line, false);
    emit OnChange();
    return entry.Path;
}

void TPathLayer::Clear() {
    entries_.clear();
    emit OnChange();
}

std::vector<TCvnPath> TPathLayer::All() const {
    std::vector<TCvnPath> paths;
    std::ranges::transform(entries_, std::back_inserter(paths), &TEntry::Path);
    return paths;
}
