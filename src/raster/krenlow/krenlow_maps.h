#pragma once

#include <functional>

#include "platform/volumes.h"
#include "raster/base_map.h"

// The outside map engine "Dagpsmpl", which draws the Pendrel maps, and the folders in which it looks for them.

struct EKrenlow : ECorvane {
    using ECorvane::ECorvane;
};

/// Whether the engine could be loaded, without a word to the user.
bool KrenlowLibraryLoaded();
using TVolumeSource = std::function<std::vector<TVolume>()>;

/// The roots of the mounted discs, where the product's maps come on.
QStringList PendrelDiscRoots(const TVolumeSource& volumes = MountedVolumes);
/// The folders that the user chose, or while none are stored the roots of the mounted discs.
QStringList StoredPendrelFolders(const TVolumeSource& volumes = MountedVolumes);
/// Stores the list and brings the engine's folders into line with it.
void StorePendrelFolders(const QStringList& folders);
/// Brings the engine's folders into line with the stored list, or while none is stored with the discs mounted now.
void FindPendrelFolders();
/// Where the engine's own refreshes look for mounted discs; the mounted volumes unless a test says otherwise.
void SetPendrelVolumeSource(TVolumeSource volumes);
/// The names of the maps in the engine's folders; none without the engine.
QStringList ListKrenlowMaps();
/// Whether the engine finds a map in that folder alone. Its own folders are as they were afterwards.
bool FolderHasPendrelMaps(const QString& folder);

/// Fills a record, whose `Name` names a map, from the engine. Without the engine, or for a map that it does not
/// know, the record stays as it was.
void LoadKrenlowRecord(TCvnMapInfo& record);

/// A map of the engine, opened by its name in place of a file.
class TKrenlowMap : public TCvnBaseMap {
public:
    ~TKrenlowMap() override;

    TRasterMapType GetMapType() const override { return TRasterMapType::Krenlow; }
    /// The product's copyright.
    QString GetInfoText() const override { return copyright_; }
    QString ReaderText() const override { return copyright_; }
    bool IsReferenced() const override { return referenced_; }
    /// None: the product has no overview, and drawing the whole map would take the engine long.
    QImage GetBitmap() override { return {}; }
    TDoublePoint LatLonToPixel(const TLatLong& location) const override;
    TLatLong PixelToLatLon(const TDoublePoint& pixel) const override;

protected:
    /// Opens the engine's map of that name. Throws EMissingComponent without the engine, and EKrenlow for a map that
    /// it cannot open.
    TRasterLayout OpenFile(const QString& name) override;
    void CloseFile() override;
    void DecodeRect(const QRect& rect, QImage& target) override;
    /// The engine draws a map only piece by piece at its own scale; the product has no overview.
    bool HasOverview() const override { return false; }

private:
    std::int32_t RequireMap() const;

    std::int32_t handle_ = 0;
    bool referenced_ = false;
    /// The map's file where the engine gives a full path, so that a disc taken out is noticed before it is read.
    QString file_;
    QString copyright_;
};

/// The reader of a record of the engine's; null for any other record.
std::unique_ptr<TCvnBaseMap> OpenKrenlowRecord(const TCvnMapInfo& record);
