/*
 * Binds the functions of the outside ECW component into one table that the program shares, and
 * supplies the mutex that its callers hold while they draw or convert.
 */
#include "raster/engine/ecw_renderer.h"

#include <optional>

#include "platform/component_library.h"
#include "raster/bound_once.h"

namespace {

// Separate from EcwLock, which callers may hold when they ask for the renderer.
std::mutex& EcwBindLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

/// One render at a time.
std::mutex& EcwLock() {
    static std::mutex lock;
    return lock;
}

const TEcwRenderer& EcwRenderer() {
    static std::optional<TEcwRenderer> renderer;
    return BoundOnce(renderer, EcwBindLock(), [] {
        TComponentLibrary library("NCSECWLib");
        TEcwRenderer bound;
        library.Bind(bound.Open, "EcwOpen");
        library.Bind(bound.Render, "EcwRender");
        library.Bind(bound.Close, "EcwClose");
        library.Bind(bound.GetInfo, "EcwGetInfo");
        library.Bind(bound.DatasetToWorld, "EcwDatasetToWorld");
        library.Bind(bound.WorldToDataset, "EcwWorldToDataset");
        // A component may lack these two, so both pointers are tested before use.
        library.BindOptional(bound.WorldToLatLong, "EcwWorldToLatLong");
        library.BindOptional(bound.LatLongToWorld, "EcwLatLongToWorld");
        return bound;
    });
}
