#pragma once

#include <memory>

#include "gps/drivers/data_logger.h"

struct ESuunto : ECorvaneGps {
    using ECorvaneGps::ECorvaneGps;
};

/// The Suunto X9 wrist GPS, a data logger read and written through the maker's kit, which the component "x9wrap"
/// binds. Each job is a whole transfer, run on whichever thread calls it.
class TSuuntoX9 : public TCvnDataLogger {
public:
    /// The first number that no receiver model has.
    static constexpr int Model = 16;
    static constexpr const char* TrackFolder = "\\Tracks\\Suunto X9";
    static constexpr const char* RouteFolder = "\\Routes\\Suunto X9";
    static constexpr const char* WaypointFolder = "\\Waypoints\\Suunto X9";

    TSuuntoX9();

    void CheckDevice() override;
    /// Five pictures of the watch that take turns while it works: its signal grows arc by arc.
    std::vector<QImage> GetImages() const override;
    void DownloadAll() override;
    void DownloadRoutes() override;
    void DownloadTracks() override;
    void DownloadWaypoints() override;
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;

    /// Without blanks, controls and '"'; an underscore for each character that a file name cannot hold.
    static QString CleanRouteName(const QString& name);

private:
    class TKit;

    /// Loads the kit, finds the watch and reads its settings; null when the user stopped.
    std::unique_ptr<TKit> Start(const QString& searchText);
    /// Gives false when the user stopped.
    bool ReadRoutes(TKit& kit, bool required, bool firstOnly, bool makeRoutes);
    bool ReadTracks(TKit& kit, bool required);

    /// Quarter hours east of UTC of the watch's clock.
    int zoneQuarters_ = 0;
    int watches_ = 0;
};
