#include <QFileInfo>

#include "elevation/data/elevation_search.h"
#include "elevation/data/reader_libraries.h"
#include "fuzz/fuzz_target.h"

namespace {

/// Through the reader plug-in, as a query of the library reads a source: opened, asked a height, closed.
void ReadThroughThePlugin(const QString& cell, const QString& dem) {
    FuzzRefusable([&] {
        if (const int handle = DTEDOpen(cell, 0); handle > 0) {
            DTEDGetElev(handle, 45.5, 6.5);
            DTEDClose(handle);
        }
        if (const int handle = DEMOpen(dem); handle > 0) {
            DEMGetInfo(handle);
            DEMGetElev(handle, 0, 0);
            DEMClose(handle);
        }
    });
}

}  // namespace

// What the elevation library's search reads of the files that it finds before any reader opens them: the header of a
// DTED cell, grouped with the cells beside it, and the first bytes of a USGS DEM; then both read whole by the reader.
CVN_FUZZ_TARGET(dted) {
    const QString cell = FuzzFile(data, "DTED/E006/N45.DT0");
    FuzzCompanion(data, "E007/N45.DT1");
    const std::vector<TDtedCell> cells = SearchDtedFiles(QFileInfo(cell).absolutePath() + "/../..");
    if (const auto read = ReadDtedCell(cell)) {
        FuzzExpect(read->Path == cell, "a cell keeps its path");
        const std::vector<TDtedGroup> groups = BuildDtedGroups(cells);
        CoveragePercent(groups);
    }
    const QString dem = FuzzCompanion(data, "quad.dem");
    IsValidDemFile(dem);
    ReadThroughThePlugin(cell, dem);
}

CVN_FUZZ_SEEDS(dted) {
    // A cell: its user header label, then the identification record with the datums and the corners, counted from 1.
    QByteArray cell(80 + 648 + 100, ' ');
    cell.replace(0, 3, "UHL");
    const auto put = [&](int from, const QByteArray& text) { cell.replace(80 + from - 1, text.size(), text); };
    put(142, "MSL");
    put(145, "WGS84");
    put(220, "460000N0060000E");
    put(250, "450000N0070000E");
    // A DEM's record A: the south-west corner's longitude and latitude in degrees, minutes and seconds, from 0.
    QByteArray dem(864, ' ');
    dem.replace(109, 13, "-122 730.0000").replace(122, 13, "  4612 0.0000");
    return {cell, dem};
}
