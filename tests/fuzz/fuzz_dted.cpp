#include <QFileInfo>

#include "elevation/data/elevation_search.h"
#include "elevation/data/reader_libraries.h"
#include "fuzz/fuzz_target.h"

// What the elevation library's search reads of the files that it finds before any reader opens them: the header of a
// DTED cell, grouped with the cells beside it, and the first bytes of a USGS DEM.
CVN_FUZZ_TARGET(dted) {
    const QString cell = FuzzFile(data, "DTED/E006/N45.DT0");
    FuzzCompanion(data, "E007/N45.DT1");
    const std::vector<TDtedCell> cells = SearchDtedFiles(QFileInfo(cell).absolutePath() + "/../..");
    if (const auto read = ReadDtedCell(cell)) {
        FuzzExpect(read->Path == cell, "a cell keeps its path");
        const std::vector<TDtedGroup> groups = BuildDtedGroups(cells);
        CoveragePercent(groups);
    }
    IsValidDemFile(FuzzCompanion(data, "quad.dem"));
}
