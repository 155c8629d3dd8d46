#pragma once

#include <span>
#include <vector>

#include "core/objects/base_line.h"
#include "core/objects/track_point.h"

class QIODevice;

/// A list of track points in segments. Each operation keeps the legs that it touches current, so appending costs the
/// same however long the track is. Speeds change only in `RecalcLegsAndSpeeds`.
class TCvnBaseTrack : public TCvnBaseLine {
    Q_OBJECT
public:
    /// The text in the file's header. `Name` is not stored: a track in the library is named by its file.
    QString Description;

    int Count() const { return static_cast<int>(points_.size()); }
    /// Valid until the next change.
    std::span<const TCvnTrackPoint> Points() const { return points_; }
    /// Throws ECorvane for an index that is out of range, as does `SetPoint`.
    virtual TCvnTrackPoint GetPoint(int index) const;
    /// The first point always starts a segment.
    bool IsSegmentStart(int index) const;
    /// Metres, without the jumps between segments.
    double GetLength() const;
    /// Counts the changes other than appending. While it stands, what was derived from the points so far still holds.
    std::uint64_t Revision() const { return revision_; }

    virtual void Add(const TCvnTrackPoint& point);
    /// An index below 0 counts as 0; one past the last point appends.
    virtual void Insert(int index, const TCvnTrackPoint& point);
    virtual void SetPoint(int index, const TCvnTrackPoint& point);
    /// Replaces all points and works out their legs.
    virtual void SetPoints(std::vector<TCvnTrackPoint> points);
    /// Removes the points from `first` to `last`, as far as they exist.
    virtual void DeletePoints(int first, int last);
    virtual void Clear();
    /// An index that is out of range is ignored.
    void SetSegmentStart(int index);
    void ClearSegmentStart(int index);
    void SetCapacity(int count);

    /// A point that starts a segment gets a leg of 0.
    void RecalcLegs();
    /// Also across the starts of segments; there the legs last until the next change.
    void RecalcLegsAndSpeeds();

    /// Does nothing when there is no such file.
    virtual void LoadFromFile(const QString& path);
    /// Reads the plain track file from the stream's position; a file cut short yields its whole points. Throws
    /// EBadData for a wrong or incomplete header and then leaves the track without points.
    void LoadFromStream(QIODevice& stream);
    virtual void SaveToFile(const QString& path) const;
    void SaveToStream(QIODevice& stream) const;

protected:
    void Changed() override;

private:
    void CheckIndex(int index) const;
    void UpdateLeg(int index);
    /// Like `SetPoints`, but works out only the legs that do not fit their positions.
    void SetStoredPoints(std::vector<TCvnTrackPoint> points);
    void Edited();
    void ChangeSegmentStart(int index, bool starts);

    std::vector<TCvnTrackPoint> points_;
    std::uint64_t revision_ = 0;
    bool legsSpanSegments_ = false;
    /// A flag of the file that means nothing here and is written back as it was read.
    bool spareFlag_ = false;
};
