#pragma once

#include <memory>

#include "core/geo/lat_long_box.h"
#include "core/objects/base_track.h"

class TMapTrack;

/// The altitude of a track point that has none.
inline constexpr float NoTrackAltitude = -10'000'000;

/// A point with nothing but its position, and perhaps the start of a segment.
TCvnTrackPoint TrackPointAt(const TLatLong& location, bool startsSegment = false);
/// Copies a file that is about to be replaced by a track to its backup name ("walk.trk" to "walk.tr~").
void BackUpTrackFile(const QString& path);

/// The track of the library, and of everything that delivers tracks. It starts with the look of `TrackDefaults`. Hold a
/// `TUpdateLock` while adding many points. Windows on a track follow `OnChange` and close on `destroyed`.
class TCvn3Track : public TCvnBaseTrack {
    Q_OBJECT
public:
    TCvn3Track();
    ~TCvn3Track() override;

    /// Whether points or look changed since the track was made or loaded. Saving does not clear it.
    bool Modified() const;
    void SetModified(bool modified);
    /// Round all points; nothing without any.
    const std::optional<TLatLongBox>& Bounds() const;
    /// The line for a map view, made when first asked for and from then on kept in step.
    TMapTrack& MapLine();

    /// Folds the longitude into -180 to 180.
    void Add(const TCvnTrackPoint& point) override;
    TCvnTrackPoint GetPoint(int index) const override;
    void SetPoint(int index, const TCvnTrackPoint& point) override;

    /// Reads the plain track file, whatever its extension; text is the importers' business. Does nothing when there
    /// is no such file.
    void LoadFromFile(const QString& path) override;
    /// Keeps the previous file as a backup.
    void SaveToFile(const QString& path) const override;
    /// The older file of 29-byte records, in place of the points. Throws EBadData, and changes nothing, for a file
    /// that is something else.
    void LoadLegacyFile(const QString& path);

protected:
    void Changed() override;

private:
    /// How far something derived from the points has got.
    struct TProgress {
        std::uint64_t Revision = 0;
        int Count = 0;

        bool operator==(const TProgress&) const = default;
    };

    TProgress Progress() const { return {Revision(), Count()}; }
    void UpdateMapPoints();
    void UpdateMapLook();

    bool modified_ = false;
    TProgress unmodified_;
    mutable std::optional<TLatLongBox> bounds_;
    mutable TProgress bounded_;
    std::unique_ptr<TMapTrack> mapLine_;
    std::uint64_t mapRevision_ = 0;
};
