/*
 * Turns icon names from files and devices into picture names below the icons folder, and finds
 * those pictures on disk. `ResolveIconFile` maps the name and prefers a picture that exists,
 * `FindIconFile` does the lookup and keeps it inside the folder, and `SaveDebugBitmap` draws a
 * numbered picture when there is none yet.
 */
#include "core/profile/icon_files.h"

#include <QFileInfo>
#include <QPainter>

#include "core/graphics/dib.h"
#include "core/profile/program_folders.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

QString PictureNameOf(const QString& iconName) {
    const QString handheldPrefix = "Icons:";
    const QString receiverPrefix = "GRM:";
    const QString name = ChangeExtension(iconName, ".BMP");
    if (name.startsWith(handheldPrefix, Qt::CaseInsensitive)) return "PathAway\\" + name.mid(handheldPrefix.size());
    if (name.startsWith(receiverPrefix, Qt::CaseInsensitive)) {
        // Parses `iconName`, since `name` already ends in `.BMP`. "GRM:12" gives
        // `Garmin\Garmin\00012.BMP`; without a number the name is returned with only its extension
        // changed.
        if (const auto number = ParseInt(iconName.mid(receiverPrefix.size()))) {
            return FormatInvariant(R"(Garmin\Garmin\%5.5d.BMP)", *number);
        }
    }
    return name;
}

}  // namespace

QString ResolveIconFile(const QString& iconName) {
    const QString name = PictureNameOf(iconName);
    if (iconName.isEmpty() || !JoinInside(GetIconsFolder(), name)) return {};
    if (FindIconFile(name) || FileNameOf(iconName) != iconName) return name;
    // Tries the name with its own extension: "Anchor.png" is kept when there is no `Anchor.BMP`
    // but that file exists.
    const auto asNamed = FindIconFile(iconName);
    return asNamed ? FileNameOf(*asNamed) : name;
}

std::optional<QString> FindIconFile(const QString& iconFile) {
    const QString folder = GetIconsFolder();
    const auto wanted = JoinInside(folder, iconFile);
    const auto found = wanted ? FindPath(*wanted) : std::nullopt;
    if (!found || !QFileInfo(*found).isFile()) return std::nullopt;
    // In another case the name may be that of a link that leads elsewhere.
    return JoinInside(folder, found->right(wanted->size() - folder.size()));
}

QString SaveDebugBitmap(int number) {
    const QString digits = FormatInvariant("%5.5d", number);
    const QString name = "Debug\\" + digits + ".bmp";
    if (FindIconFile(name)) return name;

    TDib picture(QFontMetrics(QFont()).size(Qt::TextSingleLine, digits) + QSize(2, 2), PixelFormat::Rgb);
    picture.Image().fill(Qt::white);
    // The painter is a temporary, so painting has ended before the picture is saved.
    QPainter(&picture.Image()).drawText(picture.Image().rect(), Qt::AlignCenter, digits);
    picture.SaveToFile(GetIconsFolder() + "Debug/" + FileNameOf(name));
    return name;
}
