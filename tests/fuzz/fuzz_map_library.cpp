#include "fuzz/fuzz_target.h"
#include "maplibrary/library_file.h"
#include "maplibrary/map_library.h"
#include "maplibrary/map_search.h"
#include "support/maplibrary/library_maps.h"

// The map library's own file as the program loads it at start: the maps listed, one found for a position, and the
// library stored and read back.
CVN_FUZZ_TARGET(map_library) {
    const QString path = FuzzFile(data, "library/MapIndex.Cvn");
    TMapLibrary library;
    FuzzRefusable([&] { library.LoadLibrary(path); });
    TMapSearch search{library};
    for (const TLatLong position : {TLatLong{50.5, 8.5}, TLatLong{0, 0}, TLatLong{-45, 170}}) {
        search.FindBestMapForPoint(position, {});
    }
    for (const TCvnMapInfo* map : library.AllItems()) map->ContainsLatLon({50.5, 8.5});
    TMapLibrary again;
    FuzzRefusable([&] {
        ReadMapLibrary(WriteMapLibrary(library), again, {});
        FuzzExpect(again.ItemCount() == library.ItemCount(), "a stored library keeps its maps");
    });
}

CVN_FUZZ_SEEDS(map_library) {
    TMapLibrary library;
    library.AddMapToFolder("\\Maps\\Coast", SquareMap("Bay", {50, 8}, 1));
    library.AddMapToFolder("\\Maps", SquareMap("Later", {51, 8}, 2));
    library.SetChecked(library.FolderOfPath("\\Old\\Empty"), false);
    return {WriteMapLibrary(library)};
}
