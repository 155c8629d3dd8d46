/*
 * Fills the icons folder with pictures drawn from SVG resources, finds the picture that stands for
 * a waypoint, and reads a receiver's symbol number out of an icon path. The installer lists the
 * absent files when it is constructed, and its steps then write a few drawings at a time. Each
 * drawing written raises a shared counter. The picture cache compares that counter with the value
 * it last saw and empties itself when they differ, so that a name that had to make do with the
 * default picture can get its own. The path functions at the end work on text alone.
 */
#include "libraries/waypoints/waypoint_icons.h"

#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include <atomic>

#include "core/profile/icon_files.h"
#include "core/profile/program_folders.h"
#include "libraries/waypoints/waypoint_look.h"
#include "mapview/objects/map_icon.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

constexpr const char* IconResources = ":/waypoint_icons/";

/// At the size that the drawing names.
QImage Draw(const QString& drawing) {
    QSvgRenderer renderer(IconResources + drawing + ".svg");
    QImage picture(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

/// With the version-4 header, since Qt's own writer drops the alpha channel that keeps the edges smooth.
QByteArray EncodeBitmap(const QImage& drawn) {
    constexpr std::uint32_t FileHeaderSize = 14;
    constexpr std::uint32_t InfoSize = 108;
    constexpr std::uint32_t BitFields = 3;
    // A bitmap with a positive height stores its bottom row first, hence the flip. At 32 bits a
    // pixel the rows need no padding, so the image's bytes can go out as they lie: 32 by 32 pixels
    // give 4096 bytes and a file of 14 + 108 + 4096 = 4218.
    const QImage picture = drawn.convertToFormat(QImage::Format_ARGB32).mirrored();
    const auto size = static_cast<std::uint32_t>(picture.sizeInBytes());
    ByteWriter out;
    out.Bytes("BM").U32(FileHeaderSize + InfoSize + size).U32(0).U32(FileHeaderSize + InfoSize);
    out.U32(InfoSize).I32(picture.width()).I32(picture.height()).U16(1).U16(picture.depth()).U32(BitFields).U32(size);
    // The zeros stand for resolution and palette counts, then come the masks for red, green, blue
    // and alpha. "BGRs" is the sRGB colour space mark in little-endian order.
    out.Fill(4 * sizeof(std::uint32_t)).U32(0x00FF0000).U32(0x0000FF00).U32(0x000000FF).U32(0xFF000000).Bytes("BGRs");
    // 74 bytes are out by now, so 48 more fill up the header to the 122 at which the file header
    // says the pixels begin.
    out.Fill(FileHeaderSize + InfoSize - out.Size()).Bytes({picture.constBits(), size});
    return out.Data();
}

// A null image tells the caller to try its next choice; an empty name gives one without a search.
QImage PictureNamed(const QString& iconName) {
    const auto path = iconName.isEmpty() ? std::nullopt : FindIconFile(ResolveIconFile(iconName));
    return path ? LoadIconDib(*path) : QImage();
}

/// Counts the steps that wrote icons, so that pictures looked up before them are looked up again.
std::atomic<int> Installations{0};

}  // namespace

TWaypointIconInstaller::TWaypointIconInstaller() : folder_(GetIconsFolder()) {
    QSet<QString> present;
    for (const QString& path : FindFiles(folder_, "*.BMP;*.PNG", Search::Recursive)) present << path.toLower();
    // Each line names a drawing and then its files.
    for (const QString& line : SplitLines(QString::fromUtf8(ReadWholeFile(IconResources + QString("files.tsv"))))) {
        QStringList names = line.split('\t');
        TDrawing drawing{names.takeFirst(), {}};
        for (const QString& name : names) {
            // Both sides are lowered, so a file that is there in another letter case counts as
            // present and is not overwritten.
            if (!present.contains((folder_ + name).toLower())) drawing.Files << name;
        }
        if (!drawing.Files.isEmpty()) missing_.push_back(std::move(drawing));
    }
    // Steps take drawings from the back, which is cheap for a vector; reversed, they still come in
    // the order of the list.
    std::ranges::reverse(missing_);
}

// With ten drawings missing, three calls write 4, 4 and 2 and return true, true and false. With
// none missing the first call returns false.
bool TWaypointIconInstaller::Step() {
    constexpr int DrawingsAStep = 4;
    for (int count = 0; count < DrawingsAStep && !missing_.empty(); ++count) {
        const TDrawing drawing = std::move(missing_.back());
        missing_.pop_back();
        const QImage drawn = Draw(drawing.Name);
        const QByteArray bitmap = EncodeBitmap(drawn);
        for (const QString& name : drawing.Files) {
            // The earth viewer takes its pictures as PNG.
            if (name.endsWith(".png", Qt::CaseInsensitive)) {
                SaveFile(folder_ + name, [&drawn](QIODevice& file) { drawn.save(&file, "PNG"); });
            } else {
                SaveFile(folder_ + name, bitmap);
            }
        }
        // Raised after the files are written, so that a cache that sees the new count also finds
        // them.
        ++Installations;
        written_ = true;
    }
    return !missing_.empty();
}

// The reference points into the cache: use or copy it before the next call, which may clear or
// rehash the table.
const QImage& TWaypointPictures::Of(const TCvnWP& waypoint) {
    const bool byNumber = waypoint.IconFile().isEmpty() && waypoint.IconIndex >= 0;
    // Symbol 7 becomes "GAR2+007.BMP". A negative number without an icon file leaves the name
    // empty, which leads to the default icon.
    const QString name = byNumber ? FormatInvariant("GAR2+%3.3d.BMP", waypoint.IconIndex) : waypoint.IconFile();
    if (const int installation = Installations; installation != installation_) {
        pictures_.clear();
        installation_ = installation;
    }
    QImage& picture = pictures_[name];
    if (picture.isNull()) picture = PictureNamed(name);
    // The substitute is stored under the name that was asked for, so a missing file is not
    // searched for again at each call.
    if (picture.isNull()) picture = PictureNamed(DefaultIconFile);
    if (picture.isNull()) picture = Draw("waypoint");
    return picture;
}

namespace {

/// The number of a file directly below `folder`, when it is at most `highest`.
int SymbolNumberBelow(const QString& path, const QString& folder, int highest) {
    QString normal = QString(path).replace('\\', '/');
    const qsizetype at = normal.lastIndexOf('/');
    if (at < 0) return -1;
    const QString parent = normal.left(at + 1);
    if (!parent.endsWith(folder, Qt::CaseInsensitive)) return -1;
    // Nothing but the icons folder, or a separator, may come before the receiver's folder.
    if (parent.size() > folder.size() && parent[parent.size() - folder.size() - 1] != '/') return -1;
    // "Magellan\eXplorist\00018.BMP" gives 18; a name that is no number gives -1.
    const auto number = ParseInt(BaseNameOf(normal.mid(at + 1)));
    return number && *number >= 0 && *number <= highest ? *number : -1;
}

}  // namespace

int ExploristIconIndexFromPath(const QString& path) {
    return SymbolNumberBelow(path, "Magellan/eXplorist/", 41);
}

int RaymarineIconIndexFromPath(const QString& path) {
    return SymbolNumberBelow(path, "Raymarine/", 35);
}

int HumminbirdIconIndexFromPath(const QString& path) {
    return SymbolNumberBelow(path, "Humminbird/", 30);
}

int ReceiverIconNumber(const QString& iconName, const QString& deviceSubfolder) {
    int number = ExploristIconIndexFromPath(iconName);
    if (number < 0 && deviceSubfolder.contains("Raymarine")) number = RaymarineIconIndexFromPath(iconName);
    if (number < 0 && deviceSubfolder.contains("Humminbird")) number = HumminbirdIconIndexFromPath(iconName);
    // The last resort knows no receiver and so sets no upper limit.
    if (number < 0 && iconName.contains('\\')) number = ParseInt(BaseNameOf(iconName)).value_or(-1);
    return number;
}
