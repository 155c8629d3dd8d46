#pragma once

#include <QString>

#include <memory>

// What a chart-card reader asks of the terrain-mesh library. The terrain binding supplies it; without one, charts open
// without terrain.

class TChartCardTerrain {
public:
    virtual ~TChartCardTerrain() = default;

    /// Loads the library, giving true when this call loaded it. Throws when it cannot be loaded.
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    virtual void Initialise() = 0;
    virtual void ShutDown() = 0;
    /// Returns once no mesh is being built.
    virtual void WaitForBuilds() = 0;
    /// Indexes the terrain datasets of a chart's folder.
    virtual void ScanDatasets(const QString& folder) = 0;
    virtual bool OpenDataset(const QString& path) = 0;
    virtual void SetDataPath(const QString& folder) = 0;
};

/// Null while no terrain binding is there.
TChartCardTerrain* GetChartCardTerrain();
void SetChartCardTerrain(std::unique_ptr<TChartCardTerrain> terrain);

/// The readers' hold on the terrain library: the first initialises it, and the last shuts it down once no mesh is
/// being built. A reader holds it from its construction to its end.
class TChartCardTerrainHold {
public:
    /// Throws what the library's load throws; then nothing is held.
    TChartCardTerrainHold();
    ~TChartCardTerrainHold();
    TChartCardTerrainHold(const TChartCardTerrainHold&) = delete;
    TChartCardTerrainHold& operator=(const TChartCardTerrainHold&) = delete;

    /// Readers that hold the library now.
    static int Holders();

private:
    TChartCardTerrain* terrain_ = nullptr;
};
