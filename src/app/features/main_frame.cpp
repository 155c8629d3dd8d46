#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QStatusBar>

#include "app/features/features.h"
#include "app/file_kinds.h"
#include "app/frame/status_panes.h"
#include "app/frame/typed_words.h"
#include "app/maps/map_opener.h"
#include "app/ui/small_dialogs.h"
#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "geodesy/datums/datum.h"
#include "geodesy/text/bearing_text.h"
#include "geodesy/text/display_grid.h"
#include "gps/gps_receiver.h"
#include "gps/ui/distance_windows.h"
#include "maplibrary/import/drg_import.h"
#include "maplibrary/ui/library_panel.h"
#include "mapview/display_settings.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "platform/format.h"
#include "platform/volumes.h"
#include "raster/raster_readers.h"

namespace {

/// The library's path of the map that was open at the last orderly end; the edition may name one for the first start.
TSetting<QString> LastMapPath() {
    return {"Map", "Last", GetAppProfile().DefaultLastMap};
}
/// The file of that map, for one that was not in the library.
const TSetting<QString> LastMapFile{"Map", "Last File", {}};
const TSetting<bool> DatumKeysEnabled{"Support", "datum", false};

void AddMode(AppContext& app, MapMode mode, const QString& id, const QString& caption, const QIcon& icon,
             TMapModeBehaviour behaviour) {
    auto& modes = app.Get<TMapModes>();
    modes.Add(mode, std::move(behaviour));
    app.Commands.Add(Menu::None, id, caption, [&modes, mode] { modes.SetMode(mode); })
        .WithIcon(icon)
        .CheckedWhen([&modes, mode] { return modes.Current() == mode; })
        .EnabledWhen([&modes, mode] { return modes.CanChoose(mode); });
}

TMapModeBehaviour Measuring(TCvnMap& view, TDistForm& readout, TStatusPanes& panes) {
    const auto start = std::make_shared<TLatLong>(InvalidLatLong);
    // The readout stands just right of the pointer, from the press on. It tells the line from the press, whose
    // variation turns the bearing magnetic as in the status pane.
    const auto show = [&, start](const TMapMouseEvent& event, const TGcResult& line) {
        readout.SetLocation(*start);
        readout.SetDistance(line.Distance);
        readout.SetBearing(line.ForwardAzimuth);
        readout.show();
        readout.move(view.mapToGlobal(event.Point) + QPoint(16, -readout.height() / 2));
    };
    const auto measure = [&, start, show](const TMapMouseEvent& event) {
        // A release that a window opening mid-drag took ends the measure at the next move.
        if (!(event.Buttons & Qt::LeftButton)) {
            *start = InvalidLatLong;
            readout.hide();
            return;
        }
        if (!IsValidLatLong(*start) || !IsValidLatLong(event.Position)) return;
        const TGcResult line = SolveGeodesic(*start, event.Position);
        show(event, line);
        panes.ShowStatus(FormatDistance(line.Distance) + "   " + FormatBearing(*start, line.ForwardAzimuth, true));
    };
    readout.setAttribute(Qt::WA_ShowWithoutActivating);
    return {.Tool = TMouseTool::RubberLine,
            .Cursor = MapCursor::Distance,
            .OnMouseDown =
                [start, show](const TMapMouseEvent& event) {
                    *start = event.Position;
                    if (IsValidLatLong(event.Position)) show(event, {});
                },
            .OnMouseMove = measure,
            .OnMouseUp =
                [start, &readout](const TMapMouseEvent&) {
                    *start = InvalidLatLong;
                    readout.hide();
                }};
}

void AddModes(AppContext& app, TCvnMap& view, TStatusPanes& panes) {
    AddMode(app, MapMode::Distance, "DistanceMode", Translate("Modes.Distance", "Distance"), ToolIcon("ruler"),
            Measuring(view, app.Get<TDistForm>(), panes));
    AddMode(app, MapMode::Draw, "DrawMode", Translate("Modes.Draw", "Draw on the Map"), ToolIcon("pencil-line"),
            {.Tool = TMouseTool::Path, .Cursor = MapCursor::Draw, .FillMenu = [&app](QMenu& menu, const TLatLong&) {
                 app.Commands.Fill(menu, Menu::Drawing);
             }});
    AddMode(app, MapMode::Query, "QueryMode", Translate("Modes.Query", "Query the Map"), ToolIcon("badge-info"),
            {.Cursor = MapCursor::MapQuery,
             // Where the button comes up, even after the hand shook: a query is never lost to a small drag.
             .OnMouseUp = [&view](const TMapMouseEvent& event) {
                 if (IsValidLatLong(event.Position)) view.QueryFeaturesAt(event.Position);
             }});
    auto& modes = app.Get<TMapModes>();
    const auto followMode = [&] {
        panes.StatusHeld = modes.Current() == MapMode::Distance;
        panes.ShowsZoom = modes.Current() == MapMode::Zoom;
    };
    QObject::connect(&modes, &TMapModes::ModeChanged, &panes, followMode);
    followMode();
}

void ToggleProtocolLog(QWidget& window, TGpsReceiver& receiver) {
    if (!receiver.LogFileName().isEmpty()) {
        receiver.SetLogFileName({});
        ShowInformationBox(Translate("Words.LogClosed", "Log Closed"));
    } else if (const auto file =
                   ChooseFileToSave(&window, {Translate("Words.LogTitle", "GPS Protocol log"),
                                              {Translate("Words.LogFiles", "Log Files") + " (*.log *.LOG)",
                                               Translate("Words.AllFiles", "All Files") + " (*)"}})) {
        receiver.SetLogFileName(file->Path);
    }
}

void ClaimBikeTracks() {
    const QString holder = AssociatedProgram(BikeTrackFiles);
    const QString question = (holder + "\n\n" + Translate("Words.ClaimBtk", "Claim .BTK File Extension?")).trimmed();
    if (ShowMessageBox(question, MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
        AssociateFileKind(BikeTrackFiles);
    }
}

void ToggleWheelZoom() {
    bool& zooms = GetAppProfile().MouseWheelZoom;
    zooms = !zooms;
    ShowInformationBox(zooms ? Translate("Words.WheelOn", "Mouse Wheel Zooming Enabled")
                             : Translate("Words.WheelOff", "Mouse Wheel Zooming Disabled"));
}

void AddTypedWords(AppContext& app) {
    auto& words = app.Own<TTypedWords>(app.Window);
    auto& window = app.Window;
    if (GetAppProfile().GpsEnabled) words.Add("LOG", [&] { ToggleProtocolLog(window, app.Get<TGpsReceiver>()); });
    // D, A and T held down together, one after another.
    if (DatumKeysEnabled.Get()) words.AddChord("DAT", [&] { TDatumInfoDlg(&window, ShownDatum()).Execute(); });
    words.Add("KAP", [&] { app.Commands.Run("KappCalibration"); });
    words.Add("JPR", [] {
        ShowInformationBox(Translate("Words.JprOn", "JPR Writing Enabled"));
        TMapLibraryPanel::JprWritingEnabled = true;
    });
    // The command is there only in editions with the outside map engine, and leaves the menus while the engine is
    // missing; the word still says so.
    words.Add("KRW", [&] {
        const TAppProfile& edition = GetAppProfile();
        if ((edition.GetFeatureBits() & static_cast<std::uint16_t>(Feature::KrenlowMaps)) &&
            !edition.HasFeature(Feature::KrenlowMaps)) {
            return ShowErrorBox(
                Format(Translate("Krenlow.Missing", "The map engine %s is not installed."), QString("Dagpsmpl")));
        }
        app.Commands.Run("OpenKrenlowMap");
    });
    words.Add("BTK", ClaimBikeTracks);
    words.Add("MWZ", ToggleWheelZoom);
    words.Add("SIM", [&] { app.Get<TStatusPanes>().ToggleSimulation(); });
    words.Add("TOP", [&] {
        window.setWindowFlags(window.windowFlags() ^ Qt::WindowStaysOnTopHint);
        window.show();
    });
    // The panes of the status bar, the location, cursor and time among them, take its font and their sizes from it.
    words.Add("FON", [&] {
        QFontDialog dialog(window.statusBar()->font(), &window);
        dialog.setObjectName("FontDialog");
        if (dialog.exec()) window.statusBar()->setFont(dialog.selectedFont());
    });
}

/// Opens the file that was shown last, unless it shows without positions of its own: its grid is not asked for at
/// start-up, and a picture that cannot be placed is not shown in silence. Gives whether it is open.
bool ReopenLastFile(TCvnMap& view, const QString& path) {
    if (HasPlainWorldFile(path)) return false;
    view.OpenFile(path);
    if (view.MapKind() != TMapKind::Raster || view.TellsPositions()) return true;
    view.CloseMap();
    return false;
}

/// The name is forgotten while the program runs, so that a map that brought it down is not opened again.
void OpenFirstMap(AppContext& app, TCvnMap& view) {
    // The first activation, at which an edition learns which of its charts are installed.
    ReportErrors([] { GetAppProfile().OnApplicationActivate(); });
    const QString lastPath = LastMapPath().Get();
    const QString lastFile = LastMapFile.Get();
    LastMapPath().Set({});
    LastMapFile.Set({});
    const auto& library = app.Get<TMapLibrary>();
    const TCvnMapInfo* map = lastPath.isEmpty() ? nullptr : library.FindMapByPath(lastPath);
    if (!map && !lastFile.isEmpty()) map = FindLibraryMapShownAs(library, lastFile);
    bool reopen = !view.HasMap() && RestoreLastMap.Get() && (!lastPath.isEmpty() || !lastFile.isEmpty());
    // An edition whose charts live on cards does not ask for a card that is out.
    const QString file = map ? map->FileName : lastFile;
    const bool cardOut =
        GetAppProfile().SkipMissingRemovableMap && IsOnRemovableVolume(file) && !QFileInfo::exists(file);
    if (reopen && !cardOut && (map || QFile::exists(lastFile))) {
        ReportErrors([&] {
            try {
                Settings::Flush();
            } catch (const EFileError&) {
                // A full disk keeps the name, so that a map that brings the program down opens again; the map opens
                // all the same, and the saves tell of the disk.
            }
            if (map) {
                app.Get<TMapOpener>().OpenLibraryMap(*map);
            } else if (!ReopenLastFile(view, lastFile)) {
                // The start then is the one without a last map.
                reopen = false;
            }
        });
    }
    // A last map that did not come back gives way to the edition's own, else to the world.
    TAppProfile& edition = GetAppProfile();
    if (reopen && !view.HasMap()) ReportErrors([&] { edition.OpenFallbackMap(); });
    const bool noneCameBack = !view.HasMap();
    if (!view.HasMap()) app.Commands.Run("WorldMap");
    if (!noneCameBack || reopen) return;
    // Over the world, the edition may have a start chart of its own; without the last map it may ask for one.
    const TLatLong at = view.GetCenter();
    ReportErrors([&] { RestoreLastMap.Get() ? edition.OpenStartMap(at) : edition.OpenEditionMapAt(at, 0); });
}

void RememberLastMap(AppContext& app, const TCvnMap& view) {
    const TCvnMapInfo* shown = view.GetMapRecord();
    LastMapPath().Set(shown ? app.Get<TMapLibrary>().GetLibraryPathOfMap(*shown) : QString());
    LastMapFile.Set(view.GetMapFileName());
}

}  // namespace

void AddMainFrame(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& panes = app.Own<TStatusPanes>(app.Window, view, app.Get<TGpsReceiver>());
    app.On(&AppContext::SettingsChanged, [&] { panes.Refresh(); });
    AddModes(app, view, panes);
    AddTypedWords(app);
    for (const auto& format : RasterReaders().Files.Entries()) {
        app.FileOpeners.Add(format.Extensions, [&view](const QString& path) { view.OpenFile(path); });
    }
    app.On(&AppContext::Started, [&] { OpenFirstMap(app, view); });
    app.On(&AppContext::Closing, [&] { RememberLastMap(app, view); });
}
