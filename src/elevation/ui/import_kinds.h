#pragma once

#include "core/translate.h"

/// A kind of elevation data set that the library imports: its name in the list of kinds, the title of the folder
/// choice and the text when the folder holds none. The list is in the order of the kinds' numbers.
struct TImportKind {
    TText Name;
    TText FolderTitle;
    TText NothingFound;
};

inline const TImportKind ImportKinds[] = {
    {TText{"F0300501", "SDTS Data Sets"}, {}, {}},
    {TText{"F0300502", "DTED Data Sets"}, TText{"F0300603", "Select DTED Directory"}, {}},
    {TText{"F0300503", "DEM Data Sets"}, TText{"F0300602", "Select DEM Directory"},
     TText{"F0300621", "No DEM Files Found"}},
    {TText{"F0300504", "BIL Data Sets"}, TText{"F0300601", "Select BIL Directory"},
     TText{"F0300622", "No BIL Files Found"}},
    {TText{"F0300505", "HGT SRTM 3 Second"}, TText{"F0300604", "Select HGT SRTM 3 Second Directory"},
     TText{"F0300623", "No HGT SRTM 3 Second Files Found"}},
    // ASCII grids: ".GRD", and ".ASC" and ".bil" beside them.
    {TText{"Elev.AsciiGrids", "Australian GRD 9 Second"}, TText{"Elev.AsciiGridFolder", "Australian GRD 9 Seconds"},
     TText{"Elev.NoAsciiGrids", "No GRD Files Found"}},
};
