#include "fuzz/fuzz_target.h"
#include "platform/files.h"
#include "vector/shapes/shape.h"

// A layer in the program's own shape format, as the world outline and the user's overlays are read, then the
// features of a box selected.
CVN_FUZZ_TARGET(shape) {
    FuzzRefusable([&] {
        const TCvnShape layer = TCvnShape::LoadFromStream(data);
        for (const TShapeFeature* feature :
             layer.SelectFeatures({.North = 90, .West = -180, .South = -90, .East = 180})) {
            FuzzExpect(feature->IsValid(), "only valid features are selected");
        }
    });
}

CVN_FUZZ_SEEDS(shape) {
    return {ReadWholeFile(":/world/LAKES_CSH")};
}
