/*
 * Supplies what the waypoint list displays and searches: the columns, a multi-line hint and text
 * matching. The columns are functions that take a waypoint, so they read its values when called
 * and hold no copies of them. NextFolderWithText builds on MatchText to carry a search on into
 * later folders.
 */
#include "libraries/waypoints/ui/waypoint_list.h"

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/location_text.h"
#include "libraries/waypoints/waypoint_icons.h"
#include "platform/paths.h"

std::vector<TItemColumn> WaypointColumns() {
    // A blank of the marker's size keeps the names in line.
    QPixmap blank(64, 64);
    blank.fill(Qt::transparent);
    const auto linkMarker = [linked = ToolIcon("paperclip"), none = QIcon(blank)](const TCvnWP& waypoint) {
        return waypoint.Links().isEmpty() ? none : linked;
    };
    // Sized at once, since the references taken below would dangle if the vector grew.
    std::vector<TItemColumn> columns(4);
    TItemColumn& name = columns[0];
    name.Title = Translate("G00880", "Name");
    name.Text = OfItem<TCvnWP>(&TCvnWP::Name);
    name.Icon = OfItem<TCvnWP>(linkMarker);
    name.Width = 22;

    TItemColumn& date = columns[1];
    date.Title = Translate("G00950", "Date");
    date.Text = OfItem<TCvnWP>([](const TCvnWP& waypoint) { return FormatDateTimeOrNA(waypoint.Time); });
    // The time goes along as a number too, because formatted dates compared as text need not fall
    // in order of time.
    date.Number = OfItem<TCvnWP>(&TCvnWP::Time);
    date.Width = 24;

    TItemColumn& icon = columns[2];
    icon.Title = Translate("G00892", "Icon");
    icon.Text = OfItem<TCvnWP>([](const TCvnWP& waypoint) { return BaseNameOf(waypoint.IconFile()); });
    // The pictures are held by a shared pointer, so copies of this function use one set, which
    // lives as long as the last of them.
    icon.Icon = OfItem<TCvnWP>([pictures = std::make_shared<TWaypointPictures>()](const TCvnWP& waypoint) {
        // As the map shows it: dimmed by dusk and night.
        QImage picture = pictures->Of(waypoint);
        ApplyColorLookupTable(picture);
        return QIcon(QPixmap::fromImage(picture));
    });
    icon.Width = 16;

    TItemColumn& comment = columns[3];
    comment.Title = Translate("G00890", "Comment");
    // Folds line breaks and runs of spaces into single spaces, to fit one row.
    comment.Text = OfItem<TCvnWP>([](const TCvnWP& waypoint) { return waypoint.Comment().simplified(); });
    return columns;
}

QString WaypointHint(const TCvnWP& waypoint) {
    QStringList lines{waypoint.Name()};
    if (!waypoint.Comment().isEmpty()) lines << waypoint.Comment();
    lines << FormatLocation(waypoint.Location());
    if (IsKnownValue(waypoint.Altitude)) lines << FormatDepth(waypoint.Altitude);
    return lines.join('\n');
}

// Ignores case. A hit in the name or comment takes precedence over one in the description.
TextMatch MatchText(const TCvnWP& waypoint, const QString& text) {
    const auto holds = [&](const QString& field) { return field.contains(text, Qt::CaseInsensitive); };
    if (holds(waypoint.Name()) || holds(waypoint.Comment())) return TextMatch::NameOrComment;
    return holds(waypoint.Description) ? TextMatch::Description : TextMatch::None;
}

TFolder* NextFolderWithText(const TWaypointLibrary& library, const QString& text) {
    const auto matches = [&](const TCvnWP* waypoint) { return MatchText(*waypoint, text) != TextMatch::None; };
    bool past = false;
    for (TFolder* folder : library.Folders()) {
        if (past && std::ranges::any_of(library.ItemsOf(*folder), matches)) return folder;
        // Set after the test, so the current folder itself is skipped. With folders A, B and C and
        // B current, just C is searched; a match in A gives null, as the search does not wrap
        // round.
        past |= folder == library.CurrentFolder();
    }
    return nullptr;
}
