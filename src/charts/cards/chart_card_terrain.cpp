/*
 * Keeps one terrain binding for the process and counts the holds on it, under one lock. A hold
 * loads the library, initialises it when that has not been done yet, and then counts itself. The
 * destructor of the last hold waits for mesh builds before it shuts the library down. Setting
 * another binding resets the count, and a hold whose pointer is not the current binding does
 * nothing at its end.
 */
#include "charts/cards/chart_card_terrain.h"

#include <mutex>

namespace {

struct TTerrainState {
    std::recursive_mutex Lock;
    std::unique_ptr<TChartCardTerrain> Terrain;
    int Holders = 0;
    bool Initialised = false;
};

TTerrainState& State() {
    static TTerrainState state;
    return state;
}

}  // namespace

TChartCardTerrain* GetChartCardTerrain() {
    const std::scoped_lock lock(State().Lock);
    return State().Terrain.get();
}

void SetChartCardTerrain(std::unique_ptr<TChartCardTerrain> terrain) {
    TTerrainState& state = State();
    const std::scoped_lock lock(state.Lock);
    state.Terrain = std::move(terrain);
    state.Holders = 0;
    state.Initialised = false;
}

TChartCardTerrainHold::TChartCardTerrainHold() {
    TTerrainState& state = State();
    const std::scoped_lock lock(state.Lock);
    TChartCardTerrain* terrain = state.Terrain.get();
    if (!terrain) return;
    terrain->Load();
    if (!state.Initialised) {
        try {
            terrain->Initialise();
        } catch (...) {
            // The chart opens without terrain.
            terrain->Unload();
            // terrain_ stays null, so the destructor touches neither the count nor the library.
            return;
        }
        state.Initialised = true;
    }
    // Counted last: a throw from Load leaves the constructor earlier, and no destructor then runs
    // to count down.
    ++state.Holders;
    terrain_ = terrain;
}

TChartCardTerrainHold::~TChartCardTerrainHold() {
    TTerrainState& state = State();
    const std::scoped_lock lock(state.Lock);
    if (!terrain_ || terrain_ != state.Terrain.get()) return;
    // Another reader's chart, or a mesh that is being built, may still use the library.
    try {
        if (--state.Holders == 0 && state.Initialised) {
            state.Initialised = false;
            terrain_->WaitForBuilds();
            terrain_->ShutDown();
        }
        terrain_->Unload();
    } catch (...) {
        // An end cannot report; the library is let go either way.
    }
}

int TChartCardTerrainHold::Holders() {
    const std::scoped_lock lock(State().Lock);
    return State().Holders;
}
