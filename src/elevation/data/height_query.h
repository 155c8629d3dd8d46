#pragma once

#include <QString>

#include <optional>

#include "core/types.h"

// The height query of the whole program. Heights are metres; inside the query the layers answer with markers
// below -32767 where they have no data, and the functions at the end turn those into an empty optional.

/// The final height of a query that no layer answered.
inline constexpr double UnknownHeight = -10000000;
/// The source list without an answer, or busy.
inline constexpr double SourcesNoData = -32000;
/// A covering source that could not be opened.
inline constexpr double SourceOpenFailed = -32001;

/// Whether a height or depth of the query is an answer.
constexpr bool IsHeightFound(double value) {
    return value > -32767;
}

struct TElevationResult {
    double Height = SourcesNoData;
    double Depth = SourcesNoData;
    /// The height came from a bathymetric CEL area.
    bool Bathymetric = false;
};

class TCelLibrary;

/// Asks the CEL library, the start-up CEL file and the registered sources in turn. Safe from any thread: a
/// concurrent query of the source list gets no data at once instead of waiting.
TElevationResult QueryElevationAt(const TLatLong& position, bool interpolate = true);

/// The ground height in metres, or nothing where no source has data.
std::optional<double> HeightAt(const TLatLong& position, bool interpolate = true);
/// The depth of the depth areas in metres, or nothing.
std::optional<double> DepthAt(const TLatLong& position, bool interpolate = true);
/// A height of the query or of a layer as an optional: every marker, that is anything below -31999, is none.
inline std::optional<double> FoundHeight(double value) {
    return value >= -31999 ? std::optional<double>(value) : std::nullopt;
}

/// The CEL library that the query asks first; null when there is none. The library window's model registers itself.
void SetCelLibrary(TCelLibrary* library);
TCelLibrary* CelLibrary();
