/*
 * Makes the raster window the fallback kind of map, and lets the user step through the frames of
 * the map on screen. Two View commands change the frame through the view's host, and a label in
 * the status bar tells the edition date of the one shown. All of them read the frames through one
 * helper, which gives an empty list for another kind of map, so that the commands and the label
 * hide.
 */
#include <QLabel>
#include <QLocale>
#include <QStatusBar>

#include "app/features/features.h"
#include "app/features/raster_formats.h"
#include "core/time/iso8601.h"
#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "maprecord/map_info.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "raster/raster_readers.h"

namespace {

/// The frames of the raster map on screen: its editions, the newest first.
const std::vector<TCvnMapFrame>& FramesOf(const TCvnMap& view) {
    // Static, because the function returns a reference to it.
    static const std::vector<TCvnMapFrame> none;
    const TCvnMapInfo* record = view.HostAs<TMapScrollBox>() ? view.GetMapRecord() : nullptr;
    return record ? record->Frames() : none;
}

QString FrameEditionText(const TCvnMapFrame& frame) {
    const auto zoned = TryParseIso8601(frame.TimeText());
    if (!zoned) return {};
    // The offset is taken off to reach UTC before the change to local time: 14:00 at +02:00
    // becomes 12:00 UTC.
    const QDateTime local = ToQDateTime(UtcToLocalTime(zoned->Time - zoned->Offset));
    const QLocale locale;
    return Translate("Frames.EditionDate", "Edition Date: ") + locale.toString(local.date(), QLocale::ShortFormat) +
           "  " + locale.toString(local.time(), QLocale::ShortFormat);
}

/// An animated map, such as a pack of fishing charts, shows one of its frames; the user steps through them, and the
/// status bar tells the edition of the one shown.
void AddMapFrames(AppContext& app, TCvnMap& view) {
    const auto hasFrames = [&view] { return !FramesOf(view).empty(); };
    const auto step = [&view](int by) {
        const int shown = view.Host().GetCurrentFrame();
        // A negative index means that no frame is shown. The upper end is not checked here but by
        // the commands' `EnabledWhen`.
        if (shown >= 0) view.Host().ShowFrame(shown + by);
    };
    // The newest frame is at index 0, so the previous edition has the higher index: from frame 0,
    // "Previous" goes to 1.
    app.Commands.Add(Menu::View, "PreviousFrame", Translate("Frames.Previous", "&Previous Frame"), [step] { step(1); })
        .WithIcon(ToolIcon("chevron-left"))
        .VisibleWhen(hasFrames)
        .EnabledWhen([&view] {
            const int shown = view.Host().GetCurrentFrame();
            // With three frames this holds at 0 and 1, not at 2. `std::ssize` is signed, so an
            // empty list gives -1 and not a huge number.
            return shown >= 0 && shown < std::ssize(FramesOf(view)) - 1;
        });
    app.Commands.Add(Menu::View, "NextFrame", Translate("Frames.Next", "&Next Frame"), [step] { step(-1); })
        .WithIcon(ToolIcon("chevron-right"))
        .VisibleWhen(hasFrames)
        .EnabledWhen([&view] { return view.Host().GetCurrentFrame() > 0; });

    auto* pane = Make<QLabel>(app.Window.statusBar(), "FramesPane");
    pane->setTextFormat(Qt::PlainText);
    pane->setContentsMargins(6, 1, 6, 1);
    pane->hide();
    app.Window.statusBar()->addPermanentWidget(pane);
    const auto showFrame = [&view, pane] {
        const auto& frames = FramesOf(view);
        const int shown = view.Host().GetCurrentFrame();
        // The index comes from the host and the list from the record, so the range is checked
        // before the two are used together. No frame, or a time that cannot be parsed, gives an
        // empty text, which hides the label.
        const QString text = shown >= 0 && shown < std::ssize(frames) ? FrameEditionText(frames[shown]) : QString();
        pane->setText(text);
        pane->setVisible(!text.isEmpty());
    };
    // With the label as context, the connections end when it is destroyed.
    QObject::connect(&view, &TCvnMap::OnMapChange, pane, showFrame);
    QObject::connect(&view, &TCvnMap::OnInfoChange, pane, showFrame);
}

}  // namespace

void AddRasterMapKind(TMapKinds& kinds) {
    // The filters are read when they are asked for, so formats registered after this call are
    // included.
    kinds.SetFallback(MakeHost<TMapScrollBox>, [] { return RasterReaders().Files.Filters(); });
}

void AddRasterMaps(AppContext& app) {
    AddRasterMapKind(app.Get<TMapKinds>());
    AddMapFrames(app, app.Get<TCvnMap>());
}
