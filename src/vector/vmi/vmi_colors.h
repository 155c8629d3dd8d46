#pragma once

#include <QString>

#include <array>
#include <vector>

/// The five colours that the built-in table gives a layer, 0x00BBGGRR, -1 where it sets none: road frame, text of
/// road names and labels, their background, the layer, and one that only counts as set.
using TVmiLayerColors = std::array<int, 5>;

/// The built-in colours of the street data sets' layers. A path takes every colour that it does not set from its
/// nearest ancestor that does.
class TVmiColorList {
public:
    /// Lines of a path and five colours, each empty or "R,G,B".
    void LoadFromText(const QString& text);
    /// Null when the path has no entry.
    const TVmiLayerColors* FindColor(const QString& path) const;
    std::size_t Count() const { return entries_.size(); }

private:
    std::vector<std::pair<QString, TVmiLayerColors>> entries_;
};

/// The program's one table, read from its resource on first use.
const TVmiColorList& VmiColorList();
