#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <functional>
#include <optional>
#include <set>

#include "app/main_window.h"
#include "app/startup.h"
#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "platform/user_folders.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

/// Ends each modal window that the walk opens, as a user would with Escape, and counts them.
class TDismisser : public QObject {
public:
    TDismisser() { qApp->installEventFilter(this); }
    ~TDismisser() override { qApp->removeEventFilter(this); }

    /// Of the screenshots of the dialogs.
    QString Prefix;

    int Shown() const { return shown_; }
    QStringList TakeMessages() { return std::exchange(messages_, {}); }

    /// Dialogs, and the other windows that are shown modally, such as the map library for a pick.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (!dialog || event->type() != QEvent::Show || event->spontaneous() || !dialog->isWindow() ||
            !dialog->isModal())
            return false;
        ++shown_;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) messages_ << box->text();
        // Installed after the script's watcher, this filter is asked first, so its answer comes first.
        QTimer::singleShot(0, dialog, [this, dialog] {
            if (!dialog->isVisible()) return;
            // Taken without handling events, which would let the script's watcher answer first.
            const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS");
            if (!folder.isEmpty() && !qobject_cast<QMessageBox*>(dialog)) {
                dialog->grab().save(folder + '/' + Prefix + dialog->objectName() + ".png");
            }
            if (auto* shown = qobject_cast<QDialog*>(dialog)) {
                shown->reject();
            } else {
                dialog->close();
            }
        });
        return false;
    }

private:
    int shown_ = 0;
    QStringList messages_;
};

/// Every warning and error that the program writes while the walk goes on.
QStringList Warnings;
QtMessageHandler PreviousHandler = nullptr;

void KeepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The offscreen and X platforms speak of what they cannot do; that is not the program's.
    const bool platform = message.startsWith("This plugin does not support") || message.startsWith("QXcb") ||
                          message.contains("xcb_") || message.startsWith("qt.qpa");
    if (type != QtDebugMsg && type != QtInfoMsg && !platform) Warnings << message;
    if (PreviousHandler) PreviousHandler(type, context, message);
}

/// What the user could see change after a command.
struct TVisibleState {
    std::set<QWidget*> Windows;
    int Dialogs = 0;
    QString Title;
    QString Status;
    QString Clipboard;
    QImage Copied;
    QImage Picture;
    QImage Walked;
    std::vector<bool> Ticks;
    DisplayMode Mode;
    /// Which the user sees by the pointer over the map.
    std::optional<MapMode> MouseMode;

    bool operator==(const TVisibleState&) const = default;
};

std::set<QWidget*> VisibleWindows() {
    std::set<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<QMenu*>(widget)) windows.insert(widget);
    }
    return windows;
}

void AddMenuActions(const QList<QAction*>& actions, QList<QPointer<QAction>>& into) {
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        if (QMenu* menu = action->menu()) {
            // A filled menu brings its items up to date as it opens.
            emit menu->aboutToShow();
            AddMenuActions(menu->actions(), into);
            emit menu->aboutToHide();
        } else if (!into.contains(action)) {
            into << action;
        }
    }
}

/// The actions of a window's menus, tool bars and context menus, as the user finds them.
QList<QPointer<QAction>> ActionsOf(QWidget& window) {
    QList<QPointer<QAction>> actions;
    if (auto* main = qobject_cast<QMainWindow*>(&window); main && main->menuWidget()) {
        AddMenuActions(main->menuWidget()->actions(), actions);
    }
    // Other windows may be children of this one; their commands are walked when they show.
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (bar->window() == &window) AddMenuActions(bar->actions(), actions);
    }
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() == &window && widget->contextMenuPolicy() == Qt::ActionsContextMenu) {
            AddMenuActions(widget->actions(), actions);
        }
    }
    return actions;
}

QString NameOf(const QAction& action) {
    const QString parent = action.parent() ? action.parent()->objectName() : QString();
    return parent + '/' + action.objectName() + " (" + action.text() + ')';
}

/// Hands the next menu that pops up to `use` while it shows, whether it runs its own event loop or not.
class TMenuCatcher : public QObject {
public:
    explicit TMenuCatcher(std::function<void(QMenu&)> use) : use_(std::move(use)) { qApp->installEventFilter(this); }
    ~TMenuCatcher() override { qApp->removeEventFilter(this); }

    bool Caught() const { return caught_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || caught_ || event->type() != QEvent::Show) return false;
        caught_ = true;
        QTimer::singleShot(0, menu, [this, menu] {
            use_(*menu);
            // Whatever `use` did, the menu must not stay up and hold the walk in its loop.
            if (menu->isVisible()) menu->close();
        });
        return false;
    }

private:
    std::function<void(QMenu&)> use_;
    bool caught_ = false;
};

/// The commands of a context menu that were enabled as it opened, by name; a submenu fills itself as it opens.
void ListMenu(QMenu& menu, QList<std::pair<QString, QString>>& into) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible() || qobject_cast<QWidgetAction*>(action)) continue;
        if (QMenu* submenu = action->menu()) {
            emit submenu->aboutToShow();
            ListMenu(*submenu, into);
        } else if (action->isEnabled()) {
            into.push_back({NameOf(*action), action->objectName()});
        }
    }
}

QAction* FindInMenu(QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu()) {
            emit submenu->aboutToShow();
            if (QAction* found = FindInMenu(*submenu, name)) return found;
        } else if (!action->isSeparator() && NameOf(*action) == name) {
            return action;
        }
    }
    return nullptr;
}

const std::pair<MapMode, const char*> MapModeNames[] = {
    {MapMode::Zoom, "zoom"},           {MapMode::Grab, "grab"},
    {MapMode::Distance, "distance"},   {MapMode::Waypoint, "waypoint"},
    {MapMode::RouteDraw, "route"},     {MapMode::RouteEdit, "route editing"},
    {MapMode::TrackEdit, "track"},     {MapMode::TrackDraw, "track drawing"},
    {MapMode::PhotoWaypoint, "photo"}, {MapMode::Draw, "drawing"},
    {MapMode::Pointer, "pointer"},     {MapMode::Query, "query"},
    {MapMode::Select, "selection"},
};

/// A place where the user right-clicks: `Prepare` sets up what is selected and gives the point in `Widget`, or
/// nothing when the place is not there now.
struct TContextSpot {
    QPointer<QWidget> Widget;
    QString Name;
    std::function<std::optional<QPoint>()> Prepare;
};

/// Opens the context menu of a right click at `at`, and hands it to `use`. Gives whether a menu opened.
bool OpenContextMenu(QWidget& widget, const QPoint& at, const std::function<void(QMenu&)>& use) {
    TMenuCatcher catcher(use);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &event);
    Settle();
    return catcher.Caught();
}

/// The two places of a list: on its first row, selected, and below its rows with nothing selected.
void AddListSpots(QAbstractItemView& view, const QString& name, std::vector<TContextSpot>& into) {
    QPointer<QAbstractItemView> guard(&view);
    into.push_back({view.viewport(), name + " on a row", [guard]() -> std::optional<QPoint> {
                        if (!guard || !guard->model() || guard->model()->rowCount() == 0) return std::nullopt;
                        const QModelIndex first = guard->model()->index(0, 0);
                        guard->setCurrentIndex(first);
                        guard->selectionModel()->select(
                            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                        guard->scrollTo(first);
                        return guard->visualRect(first).center();
                    }});
    into.push_back({view.viewport(), name + " with nothing selected", [guard]() -> std::optional<QPoint> {
                        if (!guard) return std::nullopt;
                        guard->clearSelection();
                        const QRect area = guard->viewport()->rect();
                        return QPoint(area.center().x(), area.bottom() - 2);
                    }});
}

struct TEdition {
    const char* Switch;
    const char* Name;
    /// The command of the display mode that the walk keeps to.
    const char* Display = "Day";
};

class CommandWalk : public testing::TestWithParam<TEdition> {
protected:
    void SetUp() override {
        PreviousHandler = qInstallMessageHandler(KeepWarnings);
        Warnings.clear();
        // The walk of an edition before would have left the same picture there.
        QApplication::clipboard()->clear();
        dismisser_.Prefix = QString("walk-%1-").arg(Name());
        PrepareProgram({GetExecutableFolder() + "Corvane45", GetParam().Switch});
        window_ = std::make_unique<TCorvane45Main>();
        window_->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        Settle();
        KeepDisplayMode();
        OpenSampleMap();
        hadMap_ = window_->App().Get<TCvnMap>().HasMap();
    }

    /// The edition, and the display mode where it is not the day's.
    QString Name() const {
        const QString display = GetParam().Display;
        return GetParam().Name + (display == "Day" ? QString() : '-' + display);
    }

    /// As the user left it: a command that changed it is seen to act, and the windows after it are still seen in it.
    void KeepDisplayMode() {
        TCommand* display = window_->App().Commands.Find(GetParam().Display);
        ASSERT_TRUE(display);
        if (!display->isChecked()) display->trigger();
        Settle();
    }

    void TearDown() override {
        if (window_) window_->close();
        window_.reset();
        Settle();
        SetAppProfile(nullptr);
        SetDisplayMode(DisplayMode::Day);
        qInstallMessageHandler(PreviousHandler);
    }

    void OpenSampleMap() {
        REQUIRE_SAMPLES();
        window_->App().Get<TCvnMap>().OpenMap({.Path = SamplePath("bsb/14988_2.KAP")});
        Settle();
        dismisser_.TakeMessages();
    }

    TVisibleState State(QWidget& walked, const std::vector<QPointer<QAction>>& ticks) {
        TVisibleState state;
        state.Windows = VisibleWindows();
        state.Dialogs = dismisser_.Shown();
        state.Title = window_->windowTitle();
        state.Status = window_->statusBar()->currentMessage();
        state.Clipboard = QApplication::clipboard()->text();
        state.Copied = QApplication::clipboard()->image();
        state.Picture = window_->grab().toImage();
        if (&walked != window_.get()) state.Walked = walked.grab().toImage();
        for (const QPointer<QAction>& action : ticks) state.Ticks.push_back(action && action->isChecked());
        state.Mode = GetDisplayMode();
        if (auto* modes = window_->App().Find<TMapModes>()) state.MouseMode = modes->Current();
        return state;
    }

    /// Closes what the command opened, and walks the commands of a window it opened, once.
    void CloseOpened(const std::set<QWidget*>& before, const QString& by) {
        for (QWidget* opened : VisibleWindows()) {
            if (before.contains(opened)) continue;
            QPointer<QWidget> guard(opened);
            const QString name = opened->objectName();
            if (!walkedWindows_.contains(name)) {
                walkedWindows_ << name;
                Screenshot(*opened, QString("walk-%1-%2").arg(Name(), name));
                Walk(*opened, by + " > " + name);
                if (guard && contextMenusToo_) WalkContextMenus(*opened, by + " > " + name);
            }
            if (guard && guard->isVisible()) guard->close();
            Settle();
        }
    }

    void Walk(QWidget& window, const QString& where) { Walk(ActionsOf(window), where, window); }

    void Walk(const QList<QPointer<QAction>>& actions, const QString& where) { Walk(actions, where, *window_); }

    void Walk(const QList<QPointer<QAction>>& actions, const QString& where, QWidget& window) {
        std::vector<QPointer<QAction>> ticks(actions.begin(), actions.end());
        for (const QPointer<QAction>& action : actions) {
            if (!action || skipped_.contains(action->objectName())) continue;
            if (qobject_cast<TCommand*>(action.data())) window_->App().Commands.Refresh();
            if (!action->isVisible() || !action->isEnabled()) continue;
            // A field on a tool bar is used by typing into it.
            if (qobject_cast<QWidgetAction*>(action.data())) continue;
            Try(where + " > " + NameOf(*action), action->objectName(), window, ticks,
                [&action]() -> std::optional<bool> {
                    action->trigger();
                    return action && action->isCheckable() && action->isChecked();
                });
        }
    }

    /// Runs one command and checks that the user sees it act. `run` gives whether it was a choice that now holds.
    void Try(const QString& name, const QString& id, QWidget& window, const std::vector<QPointer<QAction>>& ticks,
             const std::function<std::optional<bool>()>& run) {
        const TVisibleState before = State(window, ticks);
        const std::optional<bool> offered = run();
        Settle();
        // No longer offered where it was: the command before changed what it acts on.
        if (!offered) return;
        const bool chosen = *offered;
        const TVisibleState after = State(window, ticks);
        for (const QString& text : dismisser_.TakeMessages()) walked_ << name + ": message \"" + text + '"';
        for (const QString& warning : std::exchange(Warnings, {})) {
            ADD_FAILURE() << qPrintable(name) << " warned: " << qPrintable(warning);
        }
        // Choosing the choice that holds already, or work that goes on out of sight, is no fault.
        EXPECT_TRUE(before != after || chosen || outOfSight_.contains(id))
            << qPrintable(name) << " did nothing visible";
        CloseOpened(before.Windows, name);
        KeepDisplayMode();
        if (hadMap_ && !window_->App().Get<TCvnMap>().HasMap()) OpenSampleMap();
    }

    /// Something in each library for the context menus to act on, and a waypoint in the middle of the map.
    void Stock() {
        AppContext& app = window_->App();
        auto* waypoints = app.Find<TWaypointLibrary>();
        if (!waypoints) return;
        auto& view = app.Get<TCvnMap>();
        // A point well inside the chart as it opens, which fills less than the view.
        const TLatLong onChart =
            view.HasMap() ? view.ScreenToLatLon(QPointF(view.width() / 4, view.height() / 2)) : TLatLong{50, -1};
        const TLatLong middle = IsValidLatLong(onChart) ? onChart : TLatLong{50, -1};
        if (waypoints->ItemCount() == 0) waypoints->AddWaypoint(nullptr, "Walk", middle);
        if (auto* routes = app.Find<TRouteLibrary>(); routes && routes->ItemCount() == 0) {
            TCvnRoute& route = routes->NewRouteInSelectedFolder("Walk");
            const TUpdateLock lock(route);
            route.AddWaypoint(waypoints->AddWaypoint(nullptr, "Walk 1", {middle.Latitude + 0.01, middle.Longitude}));
            route.AddWaypoint(waypoints->AddWaypoint(nullptr, "Walk 2", {middle.Latitude, middle.Longitude + 0.01}));
        }
        if (auto* tracks = app.Find<TTrackLibrary>(); tracks && tracks->ItemCount() == 0) {
            std::vector<TCvnTrackPoint> points;
            for (int step = 0; step < 10; ++step) {
                points.push_back({.Location = {middle.Latitude + step * 0.001, middle.Longitude - step * 0.001}});
            }
            tracks->NewTrackInSelectedFolder("Walk").SetPoints(points);
        }
        Settle();
    }

    /// So that what a library's command does to it shows on the map.
    void ShowFirstWaypoint() {
        auto& view = window_->App().Get<TCvnMap>();
        auto* waypoints = window_->App().Find<TWaypointLibrary>();
        if (!view.HasMap() || !waypoints || waypoints->ItemCount() == 0) return;
        view.SetZoom(1.0);
        view.CenterOn(waypoints->AllItems().front()->Location());
    }

    /// Where the user right-clicks in a window: the map, on the waypoint and beside it, and every list.
    std::vector<TContextSpot> SpotsOf(QWidget& window) {
        std::vector<TContextSpot> spots;
        auto& view = window_->App().Get<TCvnMap>();
        auto* modes = window_->App().Find<TMapModes>();
        if (view.window() == &window && modes) {
            // The mode decides both the items and which map objects answer the mouse.
            for (const auto& [mode, name] : MapModeNames) {
                const auto choose = [modes, mode] {
                    modes->SetMode(mode);
                    return modes->Current() == mode;
                };
                if (!choose()) continue;
                QPointer<TCvnMap> guard(&view);
                spots.push_back({&view, QString("map in %1 mode on a waypoint").arg(name),
                                 [this, guard, choose]() -> std::optional<QPoint> {
                                     auto* waypoints = window_->App().Find<TWaypointLibrary>();
                                     if (!guard || !guard->HasMap() || !waypoints || waypoints->ItemCount() == 0 ||
                                         !choose()) {
                                         return std::nullopt;
                                     }
                                     const TLatLong mark = waypoints->AllItems().front()->Location();
                                     // A right click of the zoom mode zooms out.
                                     guard->SetZoom(1.0);
                                     guard->CenterOn(mark);
                                     Settle();
                                     const auto at = guard->LatLonToScreen(mark);
                                     if (!at) return std::nullopt;
                                     return at->toPoint();
                                 }});
                spots.push_back({&view, QString("map in %1 mode beside the waypoints").arg(name),
                                 [guard, choose]() -> std::optional<QPoint> {
                                     if (!guard || !choose()) return std::nullopt;
                                     return QPoint(guard->width() / 5, guard->height() / 5);
                                 }});
            }
            modes->SetMode(MapMode::Zoom);
        }
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (widget->window() != &window || !widget->isVisible() ||
                widget->contextMenuPolicy() != Qt::CustomContextMenu) {
                continue;
            }
            if (auto* list = qobject_cast<QAbstractItemView*>(widget)) {
                AddListSpots(*list, list->objectName(), spots);
            } else {
                QPointer<QWidget> guard(widget);
                spots.push_back({widget, widget->objectName(), [guard]() -> std::optional<QPoint> {
                                     if (!guard) return std::nullopt;
                                     return guard->rect().center();
                                 }});
            }
        }
        return spots;
    }

    /// Opens each context menu of the window, and runs each command that it offers, from the menu as it opens.
    void WalkContextMenus(QWidget& window, const QString& where) {
        QPointer<QWidget> guard(&window);
        for (TContextSpot& spot : SpotsOf(window)) {
            if (!guard || !spot.Widget) return;
            Stock();
            const std::optional<QPoint> at = spot.Prepare();
            if (!at) continue;
            const QString place = where + " > " + spot.Name;
            QList<std::pair<QString, QString>> commands;
            const bool opened = OpenContextMenu(*spot.Widget, *at, [&](QMenu& menu) {
                if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty()) {
                    menu.grab().save(folder + '/' + dismisser_.Prefix + "menu-" + window.objectName() + '-' +
                                     spot.Name + ".png");
                }
                ListMenu(menu, commands);
                menu.close();
            });
            CloseOpened(VisibleWindows(), place);
            if (!opened) continue;
            EXPECT_FALSE(commands.isEmpty()) << qPrintable(place) << " opened a menu of disabled commands only";
            for (const auto& [name, id] : commands) {
                if (skipped_.contains(id) || !guard || !spot.Widget) continue;
                Stock();
                const std::optional<QPoint> point = spot.Prepare();
                if (!point) continue;
                // What the command before copied would hide a copy of the same.
                QApplication::clipboard()->clear();
                // The user's click elsewhere ends a name still being edited.
                if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
                if (&window != window_.get()) ShowFirstWaypoint();
                Settle();
                Try(place + " > " + name, id, window, {}, [&]() -> std::optional<bool> {
                    std::optional<bool> chosen;
                    std::optional<bool> ticked;
                    OpenContextMenu(*spot.Widget, *point, [&](QMenu& menu) {
                        QPointer<QAction> action = FindInMenu(menu, name);
                        // As the menu does: it closes, then the command runs.
                        menu.close();
                        if (!action || !action->isVisible() || !action->isEnabled()) return;
                        // Choosing the item ticked already is no fault.
                        chosen = action->isCheckable() && action->isChecked();
                        if (action->isCheckable()) ticked = action->isChecked();
                        action->trigger();
                    });
                    // The tick of a switch shows when the menu opens again.
                    if (ticked && spot.Widget) {
                        OpenContextMenu(*spot.Widget, *point, [&](QMenu& menu) {
                            const QAction* action = FindInMenu(menu, name);
                            if (action && action->isChecked() != *ticked) chosen = true;
                            menu.close();
                        });
                    }
                    return chosen;
                });
            }
        }
    }

    std::unique_ptr<TCorvane45Main> window_;
    TDismisser dismisser_;
    /// Commands that would end the walk itself.
    QStringList skipped_ = {"Exit",
#ifdef __SANITIZE_ADDRESS__
                            // The software OpenGL driver that the 3D view loads under Xvfb keeps 112 bytes, and
                            // is unloaded before the leak check could name it. The release walk opens the view.
                            "View3D"
#endif
    };
    /// Commands whose work the user sees only afterwards or elsewhere: the files written, the cards found in the
    /// background, the pages opened in the web browser.
    QStringList outOfSight_ = {"SaveLibraries", "ScanChartCards", "BrindmapInstallGoogleEarthMenuItem",
                               "BrindmapUpgradeMenuItem", "BrindmapUseWithIPhoneMenuItem",
                               "PW2InstallGoogleEarthMenuItem", "PW2UpgradeMenuItem", "PW2PlugAndPlayMenuItem",
                               "PW2UseWithIPhoneMenuItem",
                               // Those that may find their work done: the dock shown, the defaults set, the
                               // whole map in view.
                               "Ais", "DefaultSettings", "ZoomAll"};
    QStringList walkedWindows_;
    /// Whether the windows that open on the way have their context menus walked as well.
    bool contextMenusToo_ = false;
    QStringList walked_;
    bool hadMap_ = false;
};

TEST_P(CommandWalk, EveryOfferedCommandOpensOrChangesSomething) {
    Screenshot(*window_, QString("walk-%1-main").arg(Name()));
    Walk(*window_, Name());
    for (const QString& line : walked_) std::printf("%s\n", qPrintable(line));
}

TEST_P(CommandWalk, EveryContextMenuCommandOpensOrChangesSomething) {
    contextMenusToo_ = true;
    Stock();
    window_->App().Get<TMapModes>().SetMode(MapMode::Waypoint);
    Screenshot(*window_, QString("walk-%1-stocked").arg(Name()));
    WalkContextMenus(*window_, Name() + " > main");
    for (const char* id :
         {"Waypoints", "Routes", "Tracks", "MapLibrary", "ElevationLibrary", "PoiLookup", "PlaceNames"}) {
        window_->App().Commands.Refresh();
        TCommand* command = window_->App().Commands.Find(id);
        if (!command || !command->isVisible() || !command->isEnabled()) continue;
        const std::set<QWidget*> before = VisibleWindows();
        command->trigger();
        Settle();
        for (QWidget* opened : VisibleWindows()) {
            if (before.contains(opened)) continue;
            // Their menus and tool bars are the other walk's.
            walkedWindows_ << opened->objectName();
            Screenshot(*opened, QString("walk-%1-%2").arg(Name(), opened->objectName()));
            WalkContextMenus(*opened, Name() + " > " + opened->objectName());
            if (opened->isVisible()) opened->close();
            Settle();
        }
    }
    for (const QString& line : walked_) std::printf("%s\n", qPrintable(line));
}

INSTANTIATE_TEST_SUITE_P(
    Editions, CommandWalk,
    testing::Values(TEdition{"/AppCorvane", "Corvane"}, TEdition{"/AppUK", "UK"}, TEdition{"/AppBrindmap", "Brindmap"},
                    TEdition{"/AppSelvarinPelworth", "Pelworth"}, TEdition{"/AppBrontalPlotwise", "Plotwise"},
                    TEdition{"/AppCorvane", "Corvane", "Night"}, TEdition{"/AppSelvarinPelworth", "Pelworth", "Night"},
                    TEdition{"/AppCorvane", "Corvane", "Dusk"}),
    [](const auto& info) {
        return std::string(info.param.Name) + (std::string(info.param.Display) == "Day" ? "" : info.param.Display);
    });

}  // namespace
