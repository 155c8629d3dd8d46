/*
 * Moves tracks, routes and waypoints between the program and a Suunto X9 through a support library
 * that is loaded at run time. Each transfer calls `Start`, which loads the kit, finds the watch
 * and reads its time zone, and then reads or writes fixed-size binary records; `ReadTracks`
 * depends on the zone that `Start` stored. Downloads are handed on through the `OnWaypoints`,
 * `OnRoute` and `OnTrack` handlers. A true result from `ReportStatus` ends a transfer quietly,
 * while failures are thrown as `ESuunto`.
 */
#include "receivers/suunto/suunto_x9.h"

#include <QDir>
#include <QLocale>
#include <QPainter>

#include <cmath>

#include "core/profile/program_folders.h"
#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/units/units.h"
#include "libraries/routes/route.h"
#include "libraries/tracks/track.h"
#include "libraries/waypoints/waypoint.h"
#include "platform/byte_stream.h"
#include "platform/component_library.h"
#include "platform/format.h"
#include "platform/stored_text.h"
#include "receivers/suunto/x9_api.h"

namespace {

// Coordinates travel as whole ten-millionths of a degree: 60.1234567 is 601234567. Even 180
// degrees, 1800000000, fits a signed 32-bit field.
constexpr double IntegerDegrees = 10'000'000;
/// More than a watch holds; a larger count from the kit is not believed.
constexpr std::int32_t MaxPoints = 1'000'000;
constexpr int NameSize = 20;

// Takes all 20 bytes whatever the length of the name, so the reader stands at the next field. A
// name that fills the field without a zero byte is used whole.
QString NameAt(ByteReader& reader) {
    const QByteArray bytes = reader.Bytes(NameSize);
    const qsizetype end = bytes.indexOf('\0');
    return FromAnsi(end < 0 ? bytes : bytes.left(end));
}

/// Six 32-bit fields: year, month, day, hour, minute, second.
QDateTime DateTimeAt(ByteReader& reader) {
    // The fields are read in the order of the record. Numbers that make no real date or time give
    // an invalid result, which `ReadTracks` tests for.
    std::array<int, 6> fields{};
    for (int& field : fields) field = reader.I32();
    return QDateTime(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5]), Qt::UTC);
}

// Cuts to 19 bytes after the conversion, not to 19 characters, so at least one zero byte always
// ends the field.
QByteArray FixedName(const QString& name) {
    return ToAnsi(name).left(NameSize - 1).leftJustified(NameSize, '\0');
}

// Rounds down, also below zero: -0.00000005 degrees is -0.5 units and becomes -1.
std::int32_t IntegerOf(double degrees) {
    return static_cast<std::int32_t>(std::floor(degrees * IntegerDegrees));
}

}  // namespace

/// The kit, bound for one transfer.
class TSuuntoX9::TKit {
public:
    // The try block covers the members' construction too, so a missing library and a missing
    // function both reach the handler below and leave as `ESuunto`, the one type that callers need
    // to catch for a failed load.
    TKit() try : library_("x9wrap") {
        library_.Bind(load_, "X9LoadKit");
        library_.Bind(SearchOnPorts, "X9SearchOnPorts");
        library_.Bind(GetSettings, "X9GetSettings");
        library_.Bind(GetTrackCount, "X9GetTrackCount");
        library_.Bind(GetTrackHeader, "X9GetTrackHeader");
        library_.Bind(GetTrackPoints, "X9GetTrackPoints");
        library_.Bind(GetRouteCount, "X9GetRouteCount");
        library_.Bind(GetRouteHeader, "X9GetRouteHeader");
        library_.Bind(GetRoutePoints, "X9GetRoutePoints");
        library_.Bind(PutRoute, "X9PutRoute");
        // The bound wrapper loads the kit proper itself, from the path given here; the other
        // functions are called only after this has returned 0.
        const QString kit = QDir(GetLibFolder()).filePath("X9.DLL");
        if (load_(kit.toUtf8().constData()) != 0)
            throw ESuunto(Translate("Suunto.NoLibrary", "Error loading support library"));
    } catch (const EMissingComponent& error) {
        throw ESuunto(Translate("Suunto.NoLibrary", "Error loading support library") + ": " + error.Message());
    }

    decltype(&X9SearchOnPorts) SearchOnPorts = nullptr;
    decltype(&X9GetSettings) GetSettings = nullptr;
    decltype(&X9GetTrackCount) GetTrackCount = nullptr;
    decltype(&X9GetTrackHeader) GetTrackHeader = nullptr;
    decltype(&X9GetTrackPoints) GetTrackPoints = nullptr;
    decltype(&X9GetRouteCount) GetRouteCount = nullptr;
    decltype(&X9GetRouteHeader) GetRouteHeader = nullptr;
    decltype(&X9GetRoutePoints) GetRoutePoints = nullptr;
    decltype(&X9PutRoute) PutRoute = nullptr;

private:
    // The pointers above are bound from this library, so they are to be called only through a
    // living `TKit`.
    TComponentLibrary library_;
    decltype(&X9LoadKit) load_ = nullptr;
};

TSuuntoX9::TSuuntoX9() {
    Capabilities.CanDownloadTracks = Capabilities.CanUploadRoutes = Capabilities.CanDownloadRoutes = true;
}

// Returns five frames, with zero to four signal arcs, in the order of an animation.
std::vector<QImage> TSuuntoX9::GetImages() const {
    constexpr int Side = 70;
    constexpr int Pictures = 5;
    const QColor strap(60, 64, 72);
    const QColor face(214, 226, 232);
    const QColor signal(28, 120, 196);
    std::vector<QImage> pictures;
    for (int arcs = 0; arcs < Pictures; ++arcs) {
        QImage picture(Side, Side, QImage::Format_ARGB32_Premultiplied);
        // A new `QImage` holds undefined pixels, so it is cleared before anything is drawn.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // The strap, the case and the face, low on the left; the signal rises from the face to the upper right.
        painter.setPen(Qt::NoPen);
        painter.setBrush(strap);
        painter.drawRoundedRect(QRectF(14, 2, 16, 66), 5, 5);
        painter.drawEllipse(QRectF(4, 22, 36, 36));
        painter.setBrush(face);
        painter.drawEllipse(QRectF(9, 27, 26, 26));
        painter.setPen(QPen(strap, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(22, 40), QPointF(22, 31));
        painter.drawLine(QPointF(22, 40), QPointF(29, 40));
        painter.setPen(QPen(signal, 3, Qt::SolidLine, Qt::RoundCap));
        for (int arc = 1; arc <= arcs; ++arc) {
            const double radius = 8.0 * arc;
            // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this
            // is the upper right quarter. The largest arc, of radius 32 about (36, 34), reaches x
            // = 68 and y = 2 and stays inside the 70-pixel picture with its 3-pixel pen.
            painter.drawArc(QRectF(36 - radius, 34 - radius, 2 * radius, 2 * radius), 0, 90 * 16);
        }
        // The painter has to let go of the picture before it is copied into the list.
        painter.end();
        pictures.push_back(picture);
    }
    return pictures;
}

// Drops blanks, control characters and quotation marks, and turns characters that file names may
// not hold into underscores: `Lake "A/B"` becomes `LakeA_B`. A name of dropped characters alone
// comes out empty.
QString TSuuntoX9::CleanRouteName(const QString& name) {
    QString clean;
    for (const QChar character : name) {
        if (character.unicode() <= 32 || character == '"') continue;
        clean += QStringView(u"*/:<>?\\|").contains(character) ? QChar('_') : character;
    }
    return clean;
}

void TSuuntoX9::CheckDevice() {
    try {
        TKit kit;
        watches_ = kit.SearchOnPorts();
    } catch (const ESuunto&) {
        throw ECorvaneGps(Translate("Suunto.NoKit", "Error Loading Suunto Support Library"));
    }
    if (watches_ < 1) throw ECorvaneGps(Translate("Suunto.NoWatch", "Suunto X9 Device Not Found"));
}

// Returns null when the user cancels and throws when the kit, the watch or its settings fail, so
// callers only test the pointer. The search comes before the settings are asked for.
std::unique_ptr<TSuuntoX9::TKit> TSuuntoX9::Start(const QString& searchText) {
    if (ReportStatus(Translate("Suunto.Loading", "Loading Library"))) return nullptr;
    auto kit = std::make_unique<TKit>();
    if (ReportStatus(searchText)) return nullptr;
    if (kit->SearchOnPorts() < 1) throw ESuunto(Translate("Suunto.NoDevice", "No Suunto X9 device found."));
    if (ReportStatus(Translate("Suunto.Settings", "Retrieving device settings"))) return nullptr;
    std::array<std::uint8_t, X9_SETTINGS_SIZE> settings{};
    if (kit->GetSettings(settings.data()) != 0) {
        throw ESuunto(Translate("Suunto.NoSettings", "Error retrieving settings from X9."));
    }
    // The zone is a signed 32-bit count of quarter hours at byte 4 of the settings.
    zoneQuarters_ =
        ByteReader(QByteArray(reinterpret_cast<const char*>(settings.data()), X9_SETTINGS_SIZE)).Seek(4).I32();
    return kit;
}

// Returns false only when the user cancels. `required` makes an empty watch an error, `firstOnly`
// stops after route 1, and `makeRoutes` false delivers the waypoints alone. A route whose header
// or points cannot be read is skipped and the rest go on.
bool TSuuntoX9::ReadRoutes(TKit& kit, bool required, bool firstOnly, bool makeRoutes) {
    const int count = kit.GetRouteCount();
    if (count < 1) {
        if (required) throw ESuunto(Translate("Suunto.NoRoutes", "No routes found on device."));
        return true;
    }
    for (int number = 1; number <= (firstOnly ? 1 : count); ++number) {
        if (ReportStatus(Format(Translate("Suunto.Route", "Downloading Route %d of %d"), number, count))) return false;
        std::array<std::uint8_t, X9_ROUTE_HEADER_SIZE> header{};
        if (kit.GetRouteHeader(number, header.data()) != 0) continue;
        ByteReader head(QByteArray(reinterpret_cast<const char*>(header.data()), X9_ROUTE_HEADER_SIZE));
        const QString name = NameAt(head);
        const std::int32_t points = head.I32();
        const std::int32_t extra = head.I32();
        // Both counts are checked before they are added and used as a buffer size; the sum is then
        // at most 2,000,000.
        if (points < 0 || extra < 0 || points > MaxPoints || extra > MaxPoints) continue;
        // The buffer has room for the extra records because the kit is asked for both kinds
        // together; the loop below uses only the first `points` of them.
        QByteArray buffer((points + extra) * X9_ROUTE_POINT_SIZE, '\0');
        if (kit.GetRoutePoints(number, reinterpret_cast<std::uint8_t*>(buffer.data()), points + extra) != 0) continue;

        ByteReader records(buffer);
        std::vector<std::unique_ptr<TCvnWP>> waypoints;
        TCvnRoute route;
        for (std::int32_t index = 0; index < points; ++index) {
            auto& waypoint = *waypoints.emplace_back(std::make_unique<TCvnWP>());
            waypoint.SetName(NameAt(records));
            const double latitude = records.I32() / IntegerDegrees;
            const double longitude = records.I32() / IntegerDegrees;
            waypoint.SetLocation({latitude, longitude});
            waypoint.Altitude = records.I32();
            route.AddPoint(waypoint.Location());
        }
        if (OnWaypoints) {
            // The selection holds bare pointers to waypoints that this pass of the loop owns, so
            // they are valid only while the handler runs.
            TWaypointSelection selection;
            for (const auto& waypoint : waypoints) selection.push_back(waypoint.get());
            OnWaypoints(selection, WaypointFolder);
        }
        // The first route of that name is the watch's own list of waypoints.
        const bool isWaypointList = number == 1 && name.compare("MyPoints", Qt::CaseInsensitive) == 0;
        if (makeRoutes && !isWaypointList && OnRoute) OnRoute(route, RouteFolder, CleanRouteName(name));
    }
    return true;
}

// Works like `ReadRoutes`: false means cancelled, and a track that cannot be read is skipped. A
// count below 1 that is not an error runs no pass of the loop and returns true.
bool TSuuntoX9::ReadTracks(TKit& kit, bool required) {
    const int count = kit.GetTrackCount();
    if (count < 1 && required) throw ESuunto(Translate("Suunto.NoTracks", "No tracks found on device."));
    for (int number = 1; number <= count; ++number) {
        if (ReportStatus(Format(Translate("Suunto.Track", "Downloading Track %d of %d"), number, count))) return false;
        std::array<std::uint8_t, X9_TRACK_HEADER_SIZE> header{};
        if (kit.GetTrackHeader(number, header.data()) != 0) continue;
        ByteReader head(QByteArray(reinterpret_cast<const char*>(header.data()), X9_TRACK_HEADER_SIZE));
        const QDateTime start = DateTimeAt(head);
        const std::int32_t points = head.I32();
        if (points < 0 || points > MaxPoints) continue;
        QByteArray buffer(points * X9_TRACK_POINT_SIZE, '\0');
        if (kit.GetTrackPoints(number, reinterpret_cast<std::uint8_t*>(buffer.data()), points) != 0) continue;

        TCvn3Track track;
        // The watch's own clock, as the watch shows it: the long time format names a zone, which is the computer's.
        const QLocale locale = QLocale::system();
        track.Name = locale.toString(start.date(), QLocale::ShortFormat) + ' ' + LongTimeText(start.time(), locale);
        track.SetCapacity(points);
        ByteReader records(buffer);
        // Turns quarter hours into days, the unit of `TDateTime`: 8 quarters are 120 / 1440, or
        // two hours. Subtracting it below takes a watch time of 14:00 to 12:00 UTC.
        const TDateTime zone = zoneQuarters_ * 15 / 1440.0;
        for (std::int32_t index = 0; index < points; ++index) {
            TCvnTrackPoint point;
            // The fields of a point are read one after another, so the order of these reads is the
            // layout of the record; moving one would shift all that follow.
            const QDateTime time = DateTimeAt(records);
            point.SetStartsSegment(index == 0);
            point.RecordSize = sizeof(TCvnTrackPoint);
            const double latitude = records.I32() / IntegerDegrees;
            const double longitude = records.I32() / IntegerDegrees;
            point.Location = {latitude, longitude};
            point.Altitude = static_cast<float>(records.I32());
            // Hundredths of a metre per second become kilometres per hour: 250 is 2.5 m/s, or 9
            // km/h. The course below is in tenths of a degree, so 2705 is 270.5.
            point.Speed = static_cast<float>(records.I32() * 0.01 * 3600 * 0.001);
            point.Course = static_cast<float>(records.U16() * 0.1);
            // A point with an impossible date keeps its position and gets the time 0.
            point.Time = time.isValid() ? ToDateTime(time) - zone : 0;
            track.Add(point);
        }
        if (OnTrack) OnTrack(track, TrackFolder);
    }
    return true;
}

void TSuuntoX9::DownloadRoutes() {
    const auto kit = Start(Translate("Suunto.Searching", "Searching for device"));
    if (kit) ReadRoutes(*kit, true, false, true);
}

void TSuuntoX9::DownloadWaypoints() {
    const auto kit = Start(Translate("Suunto.Searching", "Searching for device"));
    // Reads route 1 alone and hands over its points as waypoints, without making a route.
    if (kit) ReadRoutes(*kit, true, true, false);
}

void TSuuntoX9::DownloadTracks() {
    const auto kit = Start(Translate("Suunto.Searching", "Searching for device"));
    if (kit) ReadTracks(*kit, true);
}

void TSuuntoX9::DownloadAll() {
    const auto kit = Start(Translate("Suunto.Searching", "Searching for device"));
    // A watch without routes may still hold tracks.
    if (kit && ReadRoutes(*kit, false, false, true)) ReadTracks(*kit, false);
}

void TSuuntoX9::UploadRoute(const QString& name, const TCvnBaseRoute& route) {
    const auto kit = Start(Translate("Suunto.SearchingUpload", "Searchin for device"));
    if (!kit) return;
    ByteWriter points;
    int number = 0;
    for (const TCvnRoutePoint& point : route.Points()) {
        ++number;
        const TCvnBaseWaypoint* waypoint = point.Waypoint();
        // A point without a waypoint is named after the route and its number: point 7 of "Loop" is
        // "Loop007". Cutting the route name to 15 characters leaves room for the digits within the
        // 19 that `FixedName` keeps; otherwise points of a long-named route could end up with the
        // same name.
        const QString pointName =
            waypoint ? waypoint->Name() : Format("%s%3.3d", name.size() >= 16 ? name.left(15) : name, number);
        // An unknown altitude is sent as 0. The clamp below keeps the value within what a 32-bit
        // field can take.
        const double altitude = waypoint && IsKnownValue(waypoint->Altitude) ? std::floor(waypoint->Altitude) : 0;
        points.Bytes(FixedName(pointName))
            .I32(IntegerOf(point.Location().Latitude))
            .I32(IntegerOf(point.Location().Longitude))
            .I32(static_cast<std::int32_t>(std::clamp(altitude, -1e6, 1e6)));
    }
    ByteWriter header;
    // The same layout that `ReadRoutes` takes apart: name, number of points, number of extra
    // records, here none.
    header.Bytes(FixedName(route.Name)).I32(number).I32(0);
    // The last chance to cancel; nothing has been written to the watch up to here.
    if (ReportStatus(Format(Translate("Suunto.Uploading", "Uploading Route %s"), name))) return;
    const auto* headerBytes = reinterpret_cast<const std::uint8_t*>(header.Data().constData());
    const auto* pointBytes = reinterpret_cast<const std::uint8_t*>(points.Data().constData());
    // The call is given no lengths, so the count in the header has to match the records written
    // above.
    if (kit->PutRoute(headerBytes, pointBytes) != 0) {
        throw ESuunto(Translate("Suunto.Refused", "The Suunto X9 did not take the route."));
    }
}
