/*
 * Answers height and depth queries by asking the CEL library, the start-up CEL file and the shared
 * source list in that order, stopping at the first answer. Layers report missing data as large
 * negative markers, which HeightAt and DepthAt turn into empty optionals.
 */
#include "elevation/data/height_query.h"

#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <mutex>

#include "core/profile/program_folders.h"
#include "elevation/data/cel_file.h"
#include "elevation/data/cel_library.h"
#include "elevation/data/elevation_sources.h"

namespace {

// Not owned here, so whoever destroys the library has to set this to null first.
std::atomic<TCelLibrary*> Library{nullptr};

/// The CEL file that the program opens at start-up when it is there; null when there is none or it cannot be read.
TCvnElevation* StartupCelFile() {
    // Built once, even when several threads arrive together. A failure is kept too: a file added
    // later is not seen until the next run.
    static const std::unique_ptr<TCvnElevation> file = []() -> std::unique_ptr<TCvnElevation> {
        const QString path = GetElevationsFolder() + "Elevation.CEL";
        if (!QFileInfo(path).isFile()) return nullptr;
        try {
            return TCvnElevation::Load(path);
        } catch (const ECorvane&) {
            return nullptr;
        }
    }();
    return file.get();
}

TElevationResult Query(const TLatLong& position, bool interpolate) {
    TElevationResult result;
    // The CEL library lives on the interface thread; queries from workers go to the other layers.
    TCelLibrary* library = Library.load();
    if (library && library->thread() == QThread::currentThread()) {
        result.Height = library->GetLibraryHeight(position, interpolate, result.Bathymetric);
        result.Depth = library->GetLibraryDepth(position, true);
        // Either one is enough, so Height may still be a marker when only a depth was found.
        if (IsHeightFound(result.Height) || IsHeightFound(result.Depth)) return result;
    }
    if (TCvnElevation* startup = StartupCelFile()) {
        result.Height = startup->GetElevation(position, true);
        if (IsHeightFound(result.Height)) return result;
    }
    result.Height = SharedSourceList().GetElevation(position, 2);
    // SourcesNoData and SourceOpenFailed both lie below this limit and become one value.
    if (result.Height < -31999) result.Height = UnknownHeight;
    return result;
}

}  // namespace

TElevationResult QueryElevationAt(const TLatLong& position, bool interpolate) {
    return Query(position, interpolate);
}

std::optional<double> HeightAt(const TLatLong& position, bool interpolate) {
    return FoundHeight(QueryElevationAt(position, interpolate).Height);
}

// Depths come from the CEL library alone, so on a thread other than the library's this gives
// nothing.
std::optional<double> DepthAt(const TLatLong& position, bool interpolate) {
    return FoundHeight(QueryElevationAt(position, interpolate).Depth);
}

void SetCelLibrary(TCelLibrary* library) {
    Library = library;
}

TCelLibrary* CelLibrary() {
    return Library.load();
}
