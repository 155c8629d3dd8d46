#include "elevation/data/cel_file.h"
#include "elevation/data/grid_reader.h"
#include "fuzz/fuzz_target.h"
#include "platform/files.h"
#include "support/elevation/cel_writer.h"
#include "support/test_support.h"

namespace {

/// Asks the heights of the grid's corners and middle, as the height query and the profiles do.
void AskHeights(TGridElevation& grid) {
    const TLatLong north = grid.UpperLeft();
    const TLatLong south = grid.LowerRight();
    for (const auto mode : {GridInterpolation::Nearest, GridInterpolation::Bilinear}) {
        grid.SetInterpolation(mode);
        grid.GetElevation(north.Latitude, north.Longitude);
        grid.GetElevation(south.Latitude, south.Longitude);
        grid.GetElevation((north.Latitude + south.Latitude) / 2, (north.Longitude + south.Longitude) / 2);
    }
}

}  // namespace

// The program's own readers of elevation grids, split at "--8<--": an SRTM tile, a text grid, a band-interleaved
// grid with its header, world and projection files, and a CEL file; each opened as the elevation library opens it and
// asked for heights.
CVN_FUZZ_TARGET(elevation) {
    const QByteArrayList parts = FuzzParts(data, 6);
    FuzzFile({}, "empty");
    const QString files[] = {FuzzCompanion(parts[0], "N43E007.hgt"), FuzzCompanion(parts[1], "grid.asc"),
                             FuzzCompanion(parts[2], "grid.bil")};
    FuzzCompanion(parts[3], "grid.hdr");
    FuzzCompanion(parts[4], "grid.blw");
    for (const QString& path : files) {
        FuzzRefusable([&] {
            if (auto grid = TGridElevation::Open(path, false)) {
                FuzzExpect(grid->Rows() >= 0 && grid->Columns() >= 0, "a grid has no negative size");
            }
            if (auto grid = TGridElevation::Open(path, true)) AskHeights(*grid);
        });
    }
    FuzzRefusable([&] {
        const auto cel = TCvnElevation::Load(FuzzCompanion(parts[5], "terrain.cel"));
        cel->GetDescription("EN");
        cel->GetWarning("EN");
        for (const auto& area : cel->Areas()) area->GroundResolution();
        for (const TLatLong position : {TLatLong{45, 6}, TLatLong{44.99, 6.01}, TLatLong{-10, 170}}) {
            cel->GetElevation(position, false);
            cel->GetElevation(position, true);
        }
    });
}

CVN_FUZZ_SEEDS(elevation) {
    const QByteArray cut = "\n--8<--\n";
    TCelAreaSpec area;
    area.Left = 6 * 3600;
    area.Top = 45 * 3600;
    area.CellWidth = area.CellHeight = 10;
    area.Values = {0, 10, 20, 30, 100, 110, 120, 130, 200, 210, 220, 230, 300, 310, 320, 330};
    TCelAreaSpec packed = area;
    packed.Compressed = true;
    packed.EmptyTiles = {1};
    const QByteArray cel = WriteCelFile({.Areas = {area, packed}, .Description = {{"EN", "Heights"}}});
    QByteArrayList seeds{cut + cut + cut + cut + cut + cel};
    if (HaveSamples()) {
        const auto sample = [](const char* name) { return ReadWholeFile(SamplePath(name)); };
        seeds << cut + sample("elevation/colorado_srtm.asc") + cut + sample("elevation/monaco.bil") + cut +
                     sample("elevation/monaco.hdr");
    }
    return seeds;
}
