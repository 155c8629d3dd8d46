/*
 * Notifies `OnChange` of edits to a waypoint, and turns a waypoint into a binary record and back.
 * `SaveToString` and `LoadFromString` are mirror images: a length word, five zero-ended texts, the
 * fixed block, then a block of links, so a change of order in one needs the same in the other.
 * Loading parses into a plain base waypoint and hands it to `Assign`, while the font and the links
 * go straight into the object. The free functions compare two waypoints within tolerances, reuse
 * the last parsed font and format a time for display.
 */
#include "libraries/waypoints/waypoint.h"

#include <QLocale>

#include "core/geo/great_circle.h"
#include "core/profile/icon_files.h"
#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/units/units.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/stored_color.h"
#include "platform/stored_text.h"

namespace {

constexpr std::size_t LengthSize = 4;
constexpr std::size_t TailHeaderSize = 8;
constexpr std::uint32_t LinksVersion = 1;
constexpr char LinkEnd = '\r';

/// The fixed part of a record. The defaults stand for what the shorter records of older versions lack.
struct TFixedBlock {
    TLatLong Location;
    double Altitude = UnknownAltitude;
    double Proximity = 0;
    TDateTime Time = 0;
    int IconIndex = 0;
    int DeviceDisplay = 0;
    std::uint8_t CaptionStyle = 2;
    std::uint8_t CaptionPosition = 1;
    bool Flag = true;
    bool Locked = true;
    bool Hidden = false;
    QColor CaptionColor;

    // Must equal what `Write` puts out: five doubles (40), two 32-bit integers (8), two bytes,
    // three booleans (3) and the colour (4) make 57. `LoadFromString` also uses it to tell a text
    // from the start of this block.
    static constexpr std::size_t Size = 57;

    void Write(ByteWriter& out) const {
        out.F64(Location.Latitude).F64(Location.Longitude).F64(Altitude).F64(Proximity).F64(Time);
        out.I32(IconIndex).I32(DeviceDisplay).U8(CaptionStyle).U8(CaptionPosition);
        out.Bool(Flag).Bool(Locked).Bool(Hidden).U32(ColorToBgr(CaptionColor));
    }

    static TFixedBlock Read(ByteReader& in) {
        // Braces evaluate their initialisers from left to right, so the reads follow the stored
        // order; as arguments of a function call they would have no fixed order.
        return {{in.F64(), in.F64()},
                in.F64(),
                in.F64(),
                in.F64(),
                in.I32(),
                in.I32(),
                in.U8(),
                in.U8(),
                in.Bool(),
                in.Bool(),
                in.Bool(),
                ColorFromBgr(in.U32())};
    }
};

TFixedBlock ReadFixedBlock(ByteReader& in, const QColor& captionColor) {
    if (in.Remaining() >= TFixedBlock::Size) return TFixedBlock::Read(in);
    ByteWriter defaults;
    TFixedBlock{.Location = {}, .Time = NowUtc(), .CaptionColor = captionColor}.Write(defaults);
    // The bytes present win and the defaults fill up the rest by position. A block that ends after
    // 40 bytes keeps its place, altitude, proximity and time, and takes the last 17 bytes, from
    // the icon index on, from the defaults.
    const QByteArray present = in.Bytes(in.Remaining());
    ByteReader completed(present + defaults.Data().mid(present.size()));
    return TFixedBlock::Read(completed);
}

/// Empty, with nothing read, when no zero is left.
QString ReadText(ByteReader& in, const QByteArray& record) {
    return record.indexOf('\0', in.Position()) < 0 ? QString() : in.ZeroEndedText();
}

/// A zero inside a text would shift all that follows it.
QString Storable(QString text) {
    return text.remove(QChar(0)).trimmed();
}

QStringList ReadLinks(ByteReader& in) {
    QStringList links;
    while (in.Remaining() > TailHeaderSize) {
        const std::size_t size = in.U32();
        const std::uint32_t version = in.U32();
        // The size counts its own 8-byte header. The lower bound is tested first, as the unsigned
        // subtraction would wrap round for a smaller size.
        if (size < TailHeaderSize || size - TailHeaderSize > in.Remaining()) break;
        const QByteArray content = in.Bytes(size - TailHeaderSize);
        // The content has been read by now, so a block of another version is stepped over and the
        // next one starts in the right place.
        if (version != LinksVersion) continue;
        QByteArrayList parts = content.split(LinkEnd);
        // Every link is followed by the end mark, so `a\rb\r` splits into `a`, `b` and an empty
        // part. Empty content gives one empty part, and so no links.
        parts.removeLast();
        for (const QByteArray& part : parts) links << DecodeStoredText(part);
    }
    return links;
}

bool SameText(const QString& first, const QString& second) {
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

constexpr double LengthTolerance = 0.1;
constexpr double AngleTolerance = 0.000001;

bool SameTextsAndAltitude(const TCvnBaseWaypoint& first, const TCvnBaseWaypoint& second) {
    return std::abs(first.Altitude - second.Altitude) < LengthTolerance && SameText(first.Name(), second.Name()) &&
           SameText(first.Comment(), second.Comment()) && SameText(first.Description, second.Description);
}

}  // namespace

void TCvnWP::SetName(const QString& name) {
    TCvnBaseWaypoint::SetName(name);
    Changed();
}

void TCvnWP::SetComment(const QString& comment) {
    TCvnBaseWaypoint::SetComment(comment);
    Changed();
}

void TCvnWP::SetIconFile(const QString& iconFile) {
    if (!FindIconFile(iconFile)) return;
    TCvnBaseWaypoint::SetIconFile(iconFile);
    Changed();
}

void TCvnWP::SetLocked(bool locked) {
    TCvnBaseWaypoint::SetLocked(locked);
    Changed();
}

void TCvnWP::SetHidden(bool hidden) {
    TCvnBaseWaypoint::SetHidden(hidden);
    Changed();
}

void TCvnWP::SetLocation(const TLatLong& location) {
    // An exact comparison: setting the same place again notifies nobody, while the smallest move
    // does.
    if (location == Location()) return;
    TCvnBaseWaypoint::SetLocation(location);
    Changed();
}

void TCvnWP::Assign(const TCvnBaseWaypoint& other) {
    TCvnBaseWaypoint::Assign(other);
    // For a plain base waypoint the cast gives null, and the font, device number and links stay as
    // they are. `LoadFromString` relies on this, having set its font and links before it calls
    // here.
    if (const auto* full = dynamic_cast<const TCvnWP*>(&other)) {
        Font = full->Font;
        DeviceNumber = full->DeviceNumber;
        AddLinks(full->links_);
    }
    Changed();
}

void TCvnWP::AddWaypointLink(const QString& link) {
    if (link.isEmpty() || links_.contains(link, Qt::CaseInsensitive)) return;
    links_ << link;
    Changed();
}

void TCvnWP::AddLinks(const QStringList& links) {
    for (const QString& link : links) AddWaypointLink(link);
}

void TCvnWP::RemoveLink(const QString& link) {
    // The lambda holds its own copy of `link`, which may refer to an element of the very list that
    // is being changed.
    if (links_.removeIf([link](const QString& own) { return SameText(own, link); })) Changed();
}

void TCvnWP::ReplaceLink(const QString& link, const QString& replacement) {
    QStringList replaced;
    for (const QString& own : std::as_const(links_)) {
        const QString& next = SameText(own, link) ? replacement : own;
        // The first of two equal links keeps its place: replacing `B` by `a` in `A, B, C` leaves
        // `A, C`. `links_` stays untouched until the loop ends, so arguments that refer into it
        // remain valid.
        if (!replaced.contains(next, Qt::CaseInsensitive)) replaced << next;
    }
    links_ = replaced;
    Changed();
}

QByteArray TCvnWP::SaveToString() const {
    ByteWriter out;
    // Holds the place of the length, which is known and patched in at the end; it does not count
    // its own four bytes.
    out.U32(0);
    for (const QString& text : {Name(), Comment(), Description, IconFile(), FontToString(Font)}) {
        out.ZeroEndedText(Storable(text));
    }
    TFixedBlock{Location(),
                Altitude,
                Proximity(),
                Time,
                IconIndex,
                DeviceDisplay,
                static_cast<std::uint8_t>(CaptionStyle),
                CaptionPosition,
                Flag,
                Locked(),
                Hidden(),
                CaptionColor}
        .Write(out);

    QByteArray links;
    for (const QString& link : links_) links += EncodeStoredText(link) + LinkEnd;
    // Written even without links, with a size of 8. Links that encode to 6 bytes, end marks
    // included, give 14.
    out.U32(TailHeaderSize + links.size()).U32(LinksVersion).Bytes(links);
    out.PatchU32(0, out.Size() - LengthSize);
    return out.Data();
}

void TCvnWP::LoadFromString(const QByteArray& record) {
    ByteReader in(record);
    if (in.Size() < LengthSize || in.U32() != in.Size() - LengthSize) {
        throw EBadData(Translate("G00870", "Invalid Waypoint"));
    }
    // Being a plain base waypoint, it takes the values without calling `Changed`, and without the
    // icon folder check of `TCvnWP::SetIconFile`.
    TCvnBaseWaypoint read;
    read.SetName(ReadText(in, record));
    read.SetComment(ReadText(in, record));
    read.Description = ReadText(in, record);
    read.SetIconFile(ReadText(in, record));
    QString font = ReadText(in, record);
    // Some versions wrote an empty text before the icon's, which may be empty too: then the font's text, with its
    // commas, follows, and the fixed block still has its room after it.
    if (read.IconFile().isEmpty() && !font.isEmpty() && !font.contains(',')) {
        // The texts after the description were empty, `flag.bmp`, `Arial,8`: the second is the
        // icon, and the exchange reads the third as the font.
        read.SetIconFile(std::exchange(font, ReadText(in, record)));
    } else if (read.IconFile().isEmpty() && font.isEmpty()) {
        const std::size_t before = in.Position();
        const QString next = ReadText(in, record);
        // Without a comma, or without room for a whole fixed block behind it, the bytes just read
        // belonged to that block, so the position goes back.
        if (!next.contains(',') || in.Size() - in.Position() < TFixedBlock::Size) {
            in.Seek(before);
        } else {
            font = next;
        }
    }
    Font = SharedFont(font);

    // A record too short to hold a caption colour leaves this waypoint's present one in place.
    const TFixedBlock block = ReadFixedBlock(in, CaptionColor);
    read.SetLocation(block.Location);
    read.Altitude = block.Altitude;
    read.SetProximity(block.Proximity);
    read.Time = block.Time;
    read.IconIndex = block.IconIndex;
    read.DeviceDisplay = block.DeviceDisplay;
    read.CaptionStyle = static_cast<WaypointCaptionStyle>(block.CaptionStyle);
    read.CaptionPosition = block.CaptionPosition;
    read.Flag = block.Flag;
    read.SetLocked(block.Locked);
    read.SetHidden(block.Hidden);
    read.CaptionColor = block.CaptionColor;
    AddLinks(ReadLinks(in));
    Assign(read);
}

void TCvnWP::Changed() const {
    if (OnChange) OnChange();
}

bool IsSameWaypoint(const TCvnBaseWaypoint& first, const TCvnBaseWaypoint& second) {
    return std::abs(first.Location().Latitude - second.Location().Latitude) < AngleTolerance &&
           std::abs(first.Location().Longitude - second.Location().Longitude) < AngleTolerance &&
           std::abs(first.Proximity() - second.Proximity()) < LengthTolerance && SameTextsAndAltitude(first, second);
}

bool WaypointsMatch(const TCvnBaseWaypoint& first, const TCvnBaseWaypoint& second) {
    // The geodesic comes last, so that it is solved just for pairs whose texts and altitude agree.
    // Unlike `IsSameWaypoint`, this compares the icon and ignores the proximity.
    return SameTextsAndAltitude(first, second) && SameText(first.IconFile(), second.IconFile()) &&
           SolveGeodesic(first.Location(), second.Location()).Distance < LengthTolerance;
}

TCvnFont SharedFont(const QString& text) {
    thread_local QString lastText;
    thread_local TCvnFont lastFont;
    // One entry per thread: a run of equal texts is parsed once, but two fonts that alternate are
    // parsed at every call.
    if (text != lastText) {
        lastText = text;
        lastFont = StringToFont(text);
    }
    return lastFont;
}

QString FormatDateTimeOrNA(TDateTime utc) {
    constexpr TDateTime Earliest = 18262;
    constexpr TDateTime Latest = 401769;
    // Written as a negated range so that a NaN, for which both comparisons are false, also ends
    // here.
    if (!(utc >= Earliest && utc <= Latest)) return Translate("Waypoint.NotAvailable", "n/a");
    const QDateTime local = ToQDateTime(UtcToLocalTime(utc));
    const QLocale locale;
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // `dd/MM/yy` becomes `dd/MM/yyyy`. The test is needed because the replacement would double
    // each pair of a year that has four letters already.
    if (!dateFormat.contains("yyyy")) dateFormat.replace("yy", "yyyy");
    const QString date = locale.toString(local.date(), dateFormat);
    // Exactly midnight in local time, not in UTC, counts as a date without a time.
    if (local.time() == QTime(0, 0)) return date;
    return date + ' ' + LongTimeText(local.time(), locale);
}
