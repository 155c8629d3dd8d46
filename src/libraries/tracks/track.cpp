/*
 * Adds to the base track what the program needs around its points: folded longitudes, a modified
 * state, bounds, a line for the map and the reading of an older file format. `Revision()` and the
 * count drive the caches: while the revision stands still, points have only been appended, so
 * bounds and map line take in just the new ones. Otherwise both are built afresh.
 */
#include "libraries/tracks/track.h"

#include <QFileInfo>

#include "core/geo/great_circle.h"
#include "core/time/local_time.h"
#include "core/tools/file_tools.h"
#include "core/tools/track_file_kind.h"
#include "core/translate.h"
#include "libraries/line_defaults.h"
#include "mapview/tracks/map_track.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

// Three doubles, a 32-bit altitude and the segment byte: 24 + 4 + 1.
constexpr qsizetype LegacyRecordSize = 29;
/// From 1 January 0001, where the older files start counting, to 30 December 1899.
constexpr double LegacyEpochDays = 693594;
constexpr int FarthestLegacyAltitude = 100'000'000;

[[noreturn]] void RefuseLegacyFile(const QString& path) {
    throw EBadData(Format(Translate("Tracks.NotATrackFile", "%s is not a track file."), path));
}

/// Latitude, longitude and local time as doubles, whole metres of altitude, and a byte that starts a segment.
std::vector<TCvnTrackPoint> ReadLegacyPoints(const QString& path) {
    const QByteArray bytes = ReadWholeFile(path);
    if (IsTrackStream(bytes) != TrackFileKind::Unknown) RefuseLegacyFile(path);
    ByteReader in(bytes);
    // The division drops an incomplete record at the end: 60 bytes give 2 points, and fewer than
    // 29 give none.
    std::vector<TCvnTrackPoint> points(bytes.size() / LegacyRecordSize);
    for (std::size_t index = 0; index < points.size(); ++index) {
        TCvnTrackPoint& point = points[index];
        // Braces evaluate from left to right, so the latitude is read before the longitude.
        point.Location = NormalizeLongitude({in.F64(), in.F64()});
        const double time = in.F64();
        // Held as a double, since `std::abs` of the smallest 32-bit integer would overflow.
        const double altitude = in.I32();
        // The byte is read before the index is tested. In the other order the first record would
        // leave its byte unread, and all later records would be off by one.
        point.SetStartsSegment(in.U8() != 0 || index == 0);
        // Text gives tiny numbers that pass for positions, but altitudes that nothing has reached.
        if (!IsValidLatLong(point.Location) || !std::isfinite(time) || std::abs(altitude) > FarthestLegacyAltitude) {
            RefuseLegacyFile(path);
        }
        point.Altitude = static_cast<float>(altitude);
        // A stored 693595.5 becomes 1.5, noon on 31 December 1899 local time, which is then
        // converted to UTC.
        point.Time = LocalTimeToUtc(time - LegacyEpochDays);
        if (point.StartsSegment()) continue;
        const TCvnTrackPoint& previous = points[index - 1];
        const double hours = (point.Time - previous.Time) * 24;
        // In km/h: 500 metres in 36 seconds are 0.5 / 0.01 = 50. Without a positive time
        // difference the speed keeps its default.
        if (hours > 0) point.Speed = SolveGeodesic(previous.Location, point.Location).Distance / 1000 / hours;
    }
    return points;
}

void CheckTrackIndex(const TCvnBaseTrack& track, int index) {
    if (index < 0 || index >= track.Count()) throw ECorvane(Translate("G02720", "Invalid Track Index"));
}

}  // namespace

TCvnTrackPoint TrackPointAt(const TLatLong& location, bool startsSegment) {
    TCvnTrackPoint point{.RecordSize = sizeof(TCvnTrackPoint), .Altitude = NoTrackAltitude, .Location = location};
    point.SetStartsSegment(startsSegment);
    return point;
}

void BackUpTrackFile(const QString& path) {
    if (QFileInfo(path).isFile()) CopyFileSafely(path, MakeBackupFileName(path));
}

TCvn3Track::TCvn3Track() {
    SetStyle(TrackDefaults::Style.Get());
    // Connected after `SetStyle`, so that taking on the default style does not mark a new track as
    // modified.
    connect(this, &TCvnBaseLine::OnStyleChange, this, [this] {
        modified_ = true;
        UpdateMapLook();
    });
}

TCvn3Track::~TCvn3Track() = default;

bool TCvn3Track::Modified() const {
    // The flag stands for the style, and the comparison of `Progress()` for the points.
    return modified_ || Progress() != unmodified_;
}

void TCvn3Track::SetModified(bool modified) {
    modified_ = modified;
    unmodified_ = Progress();
}

const std::optional<TLatLongBox>& TCvn3Track::Bounds() const {
    // A new revision means that earlier points may have changed, so the box starts again from
    // none. Otherwise, going from 1000 points to 1003 looks at three.
    if (bounded_.Revision != Revision()) {
        bounds_.reset();
        bounded_.Count = 0;
    }
    for (const TCvnTrackPoint& point : Points().subspan(bounded_.Count)) ExtendLatLongBox(bounds_, point.Location);
    bounded_ = Progress();
    return bounds_;
}

TMapTrack& TCvn3Track::MapLine() {
    if (!mapLine_) {
        mapLine_ = std::make_unique<TMapTrack>();
        mapLine_->SetInkRole(TInkRole::Track);
        // Both updates do nothing while there is no map line, so they have to follow its creation.
        UpdateMapLook();
        UpdateMapPoints();
    }
    return *mapLine_;
}

void TCvn3Track::Add(const TCvnTrackPoint& point) {
    TCvnTrackPoint folded = point;
    folded.Location = NormalizeLongitude(point.Location);
    TCvnBaseTrack::Add(folded);
}

TCvnTrackPoint TCvn3Track::GetPoint(int index) const {
    CheckTrackIndex(*this, index);
    return Points()[index];
}

void TCvn3Track::SetPoint(int index, const TCvnTrackPoint& point) {
    CheckTrackIndex(*this, index);
    TCvnBaseTrack::SetPoint(index, point);
}

void TCvn3Track::LoadFromFile(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    TCvnBaseTrack::LoadFromFile(path);
    // Loading changes the points, so the state just read has to be declared the unmodified one.
    SetModified(false);
}

void TCvn3Track::SaveToFile(const QString& path) const {
    BackUpTrackFile(path);
    TCvnBaseTrack::SaveToFile(path);
}

void TCvn3Track::LoadLegacyFile(const QString& path) {
    // The whole file is read and checked first; one that is refused leaves the track's points as
    // they were.
    SetPoints(ReadLegacyPoints(path));
}

void TCvn3Track::Changed() {
    // The map line is brought up to date before the base class's `Changed` runs.
    UpdateMapPoints();
    TCvnBaseTrack::Changed();
}

void TCvn3Track::UpdateMapPoints() {
    if (!mapLine_) return;
    const auto mapPoint = [this](int index) { return TMapTrackPoint{Points()[index].Location, IsSegmentStart(index)}; };
    // Stores the current revision and compares the previous one with it in a single step. A map
    // line that is still empty gets its points in one go below.
    const bool onlyAppended = std::exchange(mapRevision_, Revision()) == Revision();
    if (onlyAppended && mapLine_->Count() > 0) {
        while (mapLine_->Count() < Count()) mapLine_->AddPoint(mapPoint(mapLine_->Count()));
        return;
    }
    std::vector<TMapTrackPoint> points(Count());
    for (int index = 0; index < Count(); ++index) points[index] = mapPoint(index);
    mapLine_->SetPoints(std::move(points));
}

void TCvn3Track::UpdateMapLook() {
    if (mapLine_) mapLine_->TakeLook(*this);
}
