#include "libraries/waypoints/waypoint_icons.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include "core/profile/icon_files.h"
#include "core/profile/program_folders.h"
#include "libraries/waypoints/waypoint_look.h"
#include "mapview/objects/map_icon.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/format.h"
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
    const QImage picture = drawn.convertToFormat(QImage::Format_ARGB32).mirrored();
    const auto size = static_cast<std::uint32_t>(picture.sizeInBytes());
    ByteWriter out;
    out.Bytes("BM").U32(FileHeaderSize + InfoSize + size).U32(0).U32(FileHeaderSize + InfoSize);
    out.U32(InfoSize).I32(picture.width()).I32(picture.height()).U16(1).U16(picture.depth()).U32(BitFields).U32(size);
    out.Fill(4 * sizeof(std::uint32_t)).U32(0x00FF0000).U32(0x0000FF00).U32(0x000000FF).U32(0xFF000000).Bytes("BGRs");
    out.Fill(FileHeaderSize + InfoSize - out.Size()).Bytes({picture.constBits(), size});
    return out.Data();
}

QImage PictureNamed(const QString& iconName) {
    const auto path = iconName.isEmpty() ? std::nullopt : FindIconFile(ResolveIconFile(iconName));
    return path ? LoadIconDib(*path) : QImage();
}

}  // namespace

void InstallWaypointIcons() {
    const QString folder = GetIconsFolder();
    QSet<QString> present;
    for (const QString& path : FindFiles(folder, "*.BMP", Search::Recursive)) present << path.toLower();

    // Each line names a drawing and then its files.
    for (const QString& line : SplitLines(QString::fromUtf8(ReadWholeFile(IconResources + QString("files.tsv"))))) {
        QStringList names = line.split('\t');
        const QString drawing = names.takeFirst();
        QByteArray bitmap;
        for (const QString& name : names) {
            if (present.contains((folder + name).toLower())) continue;
            if (bitmap.isEmpty()) bitmap = EncodeBitmap(Draw(drawing));
            SaveFile(folder + name, bitmap);
        }
    }
}

const QImage& TWaypointPictures::Of(const TCvnWP& waypoint) {
    const bool byNumber = waypoint.IconFile().isEmpty() && waypoint.IconIndex >= 0;
    const QString name = byNumber ? FormatInvariant("GAR2+%3.3d.BMP", waypoint.IconIndex) : waypoint.IconFile();
    QImage& picture = pictures_[name];
    if (picture.isNull()) picture = PictureNamed(name);
    if (picture.isNull()) picture = PictureNamed(DefaultIconFile);
    if (picture.isNull()) picture = Draw("waypoint");
    return picture;
}
