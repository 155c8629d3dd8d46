#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <map>

#include "app/backup/library_backup.h"
#include "app/features/features.h"
#include "app/menu_layout.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/ui/windows.h"
#include "platform/format.h"
#include "platform/settings.h"
#include "platform/volumes.h"
#include "vector/world_outline.h"

using namespace std::chrono_literals;

namespace {

const TSetting<bool> StartMaximized{"Window", "Maximized", true};
const TSetting<bool> HideToolBars{"Toolbars", "Hide", false};
const TSetting<bool> HideStatusBar{"StatusBar", "Hide", false};

/// The stored state is 0 hidden, 1 collapsed (which a dashboard that can collapse writes itself) or 2 shown; any other
/// value, or none, leaves the dashboard as designed.
void RememberVisibility(AppContext& app, QDockWidget& dock, DashboardLook designed) {
    constexpr int Hidden = 0;
    constexpr int Collapsed = 1;
    constexpr int Expanded = 2;
    const QString name = dock.objectName().remove("Dashboard");
    const auto storedAsShown = [name, designed] {
        const int stored = AppSettings("Dashboards").ReadInt(name, -1);
        return stored == Collapsed || stored == Expanded || (stored != Hidden && designed == DashboardLook::Shown);
    };
    dock.setVisible(storedAsShown());
    QObject::connect(&app, &AppContext::Closing, &dock, [&dock, name, storedAsShown] {
        if (dock.isHidden() == storedAsShown()) {
            AppSettings("Dashboards").WriteInt(name, dock.isHidden() ? Hidden : Expanded);
        }
    });
}

/// Scrolls a dashboard beside the map, and takes no more height than it shows, unless its content can grow: the rest
/// of the column goes to the dashboards that need it, rather than lying empty in one while another scrolls.
class TDashboardArea : public QScrollArea {
public:
    TDashboardArea(QWidget& content, QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(&content);
        FitContent();
    }

    QSize sizeHint() const override {
        const QSize content = widget()->sizeHint();
        return widget()->isHidden() ? QSize(content.width(), 0) : content;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == widget() && (type == QEvent::LayoutRequest || type == QEvent::Show || type == QEvent::Hide)) {
            FitContent();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    void FitContent() {
        const bool grows = widget()->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
        setMaximumHeight(widget()->isHidden() ? 0 : grows ? QWIDGETSIZE_MAX : widget()->sizeHint().height());
        // Never narrower than the content, whose figures a scroll bar across would hide.
        setMinimumWidth(widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width());
    }
};

/// What folds away: inside the scroll area of a dashboard beside the map, the content alone, since a dock whose whole
/// widget is hidden is no wider than its caption, and makes its column as narrow.
QWidget& FoldingPart(const QDockWidget& dock) {
    auto* area = dynamic_cast<TDashboardArea*>(dock.widget());
    return area ? *area->widget() : *dock.widget();
}

/// A dashboard that folds to its caption bar, whose button folds and unfolds it. The stored state says which: 1 folded,
/// 2 unfolded.
void MakeFoldable(AppContext& app, QDockWidget& dock) {
    constexpr int Folded = 1;
    constexpr int Unfolded = 2;
    const QString name = dock.objectName().remove("Dashboard");
    auto* bar = Make<QWidget>(&dock, dock.objectName() + "Caption");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 2, 2);
    row->addWidget(new QLabel(dock.windowTitle(), bar), 1);
    auto* fold = Make<QToolButton>(bar, "FoldButton");
    auto* close = Make<QToolButton>(bar, "CloseButton");
    close->setIcon(ToolIcon("x"));
    close->setToolTip(Translate("Dashboards.Close", "Close"));
    for (QToolButton* button : {fold, close}) {
        button->setAutoRaise(true);
        row->addWidget(button);
    }
    dock.setTitleBarWidget(bar);
    const auto setFolded = [&dock, fold](bool folded) {
        FoldingPart(dock).setVisible(!folded);
        fold->setIcon(ToolIcon(folded ? "chevron-down" : "chevron-up"));
        fold->setToolTip(folded ? Translate("Dashboards.Restore", "Restore")
                                : Translate("Dashboards.Minimize", "Minimize"));
    };
    QObject::connect(fold, &QToolButton::clicked, &dock,
                     [&dock, setFolded] { setFolded(!FoldingPart(dock).isHidden()); });
    QObject::connect(close, &QToolButton::clicked, &dock, &QDockWidget::hide);
    setFolded(AppSettings("Dashboards").ReadInt(name, Unfolded) == Folded);
    // After the switch of its visibility has written what it knows.
    QObject::connect(&app, &AppContext::Closing, &dock, [&dock, name] {
        if (!dock.isHidden())
            AppSettings("Dashboards").WriteInt(name, FoldingPart(dock).isHidden() ? Folded : Unfolded);
    });
}

/// What a dashboard beside the map asks of the height of its column: its caption, the height that its content needs,
/// and the least that the content can take without hiding any of it.
struct TDashboardNeed {
    int Caption = 0, Content = 0, Floor = 0;
};

TDashboardNeed NeedOf(const QDockWidget& dock) {
    const int whole = dock.sizeHint().height();
    const auto* area = dynamic_cast<const TDashboardArea*>(dock.widget());
    if (!area || area->widget()->isHidden()) return {whole};
    const QWidget& content = *area->widget();
    const int needed = content.sizeHint().height();
    const int least = std::max(content.minimumSizeHint().height(), content.minimumHeight());
    return {whole - needed, needed, std::min(least, needed)};
}

/// When all fit, each dashboard gets what its content needs, and Qt gives the rest to those that can grow. When not,
/// the contents that can close up without hiding anything give first, in proportion to what they can give; and when
/// that is not enough, each scrolls by the same share of its content, so that none keeps its figures in view at the
/// cost of another's.
std::vector<int> ShareHeights(const std::vector<TDashboardNeed>& needs, int room) {
    int space = room, contents = 0, floors = 0;
    for (const TDashboardNeed& need : needs) {
        space -= need.Caption;
        contents += need.Content;
        floors += need.Floor;
    }
    space = std::max(space, 0);
    std::vector<int> heights;
    for (const TDashboardNeed& need : needs) {
        int content = need.Content;
        if (floors > space) {
            content = need.Floor * space / floors;
        } else if (contents > space) {
            content -= (need.Content - need.Floor) * (contents - space) / (contents - floors);
        }
        heights.push_back(need.Caption + content);
    }
    return heights;
}

/// Shares the height of each column of dashboards beside the map whenever a dashboard comes, goes, folds or needs
/// another height, and whenever the window takes another size. A height that the user drags holds until then.
class TDashboardColumns : public QObject {
public:
    explicit TDashboardColumns(QMainWindow& window) : QObject(&window), window_(window) {
        pending_.setSingleShot(true);
        connect(&pending_, &QTimer::timeout, this, &TDashboardColumns::Share);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Polished, a dashboard is wholly made; when added, it was not yet.
        if (type == QEvent::ChildPolished) {
            if (auto* dock = qobject_cast<QDockWidget*>(static_cast<QChildEvent*>(event)->child())) {
                dock->installEventFilter(this);
            }
        } else if ((watched == &window_ && type == QEvent::Resize) ||
                   (watched != &window_ &&
                    (type == QEvent::Show || type == QEvent::Hide || type == QEvent::LayoutRequest))) {
            pending_.start(0);
        }
        return false;
    }

private:
    /// The heights asked for a column, by dashboard.
    using TAsked = std::vector<std::pair<QString, int>>;

    void Share() {
        std::vector<TAsked> asked;
        for (const auto& column : Columns()) {
            std::vector<TDashboardNeed> needs;
            int room = 0;
            for (QDockWidget* dock : column) {
                needs.push_back(NeedOf(*dock));
                room += dock->height();
            }
            const std::vector<int> heights = ShareHeights(needs, room);
            TAsked ask;
            for (std::size_t i = 0; i < column.size(); ++i) ask.emplace_back(column[i]->objectName(), heights[i]);
            // Qt may round or bound the heights: asking again for the same, as their new layout is done, never ends.
            if (!std::ranges::count(asked_, ask)) {
                window_.resizeDocks(QList<QDockWidget*>(column.begin(), column.end()),
                                    QList<int>(heights.begin(), heights.end()), Qt::Vertical);
            }
            asked.push_back(std::move(ask));
        }
        asked_ = std::move(asked);
    }

    /// The docked dashboards beside the map, a column at a time, from the top.
    std::vector<std::vector<QDockWidget*>> Columns() const {
        std::map<std::pair<int, int>, std::vector<QDockWidget*>> columns;
        for (QDockWidget* dock : window_.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
            const Qt::DockWidgetArea side = window_.dockWidgetArea(dock);
            if (!dock->isVisible() || dock->isFloating() ||
                !(side & (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea))) {
                continue;
            }
            columns[{side, dock->x()}].push_back(dock);
        }
        std::vector<std::vector<QDockWidget*>> stacks;
        for (auto& [place, docks] : columns) {
            std::ranges::sort(docks, {}, &QDockWidget::y);
            stacks.push_back(std::move(docks));
        }
        return stacks;
    }

    QMainWindow& window_;
    QTimer pending_;
    std::vector<TAsked> asked_;
};

/// The dashboards stacked beside the map share its height: each scrolls rather than push the window past the screen.
/// One below the map keeps the height that it asks for, so that it can fold to its caption.
QWidget* Scrolled(QDockWidget& dock, QWidget& content, Qt::DockWidgetArea where) {
    if (!(where & (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea))) return &content;
    auto* area = new TDashboardArea(content, &dock);
    area->setObjectName(dock.objectName() + "Area");
    return area;
}

/// The saves have shown their errors already. Cancel is the default, so that a hasty key keeps the data.
bool CloseDespiteUnsavedData() {
    return ShowMessageBox(Translate("Exit.Unsaved",
                                    "Some of your data could not be saved. If you close the program "
                                    "now, what was not saved is lost.\n\nClose anyway?"),
                          MessageKind::Warning, QMessageBox::Close | QMessageBox::Cancel, 0,
                          QMessageBox::Cancel) == QMessageBox::Close;
}

/// A window over the main window that holds changes the user has not saved says so with Qt's modified mark. Each is
/// closed as the user would close it, so that it asks in its own words; false when the user keeps one open.
bool CloseWindowsWithUnsavedChanges(const QWidget& main) {
    // An answer may close or free other windows of the list.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &main) windows.emplace_back(window);
    }
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible() && window->isWindowModified() && !window->close()) return false;
    }
    return true;
}

}  // namespace

TCorvane45Main::TCorvane45Main() : app_(std::make_unique<AppContext>(*this)) {
    // The world map's outline is read while the window is built, for the first frame.
    ReadWorldAhead();
    setObjectName("Corvane45Main");
    setWindowTitle(GetAppProfile().GetProductName());
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    resize(1280, 800);
    new TDashboardColumns(*this);  // which the window owns

    AddFeatures(*app_);
    if (auto* navigation = findChild<QDockWidget*>("NavigationDashboard")) MakeFoldable(*app_, *navigation);
    AddFrameCommands();
    BuildMenusAndToolBars(*this, app_->Commands);
    ApplyEdition();
    RestorePlacement();

    // A volume that comes or goes is a change of devices too, after which the receiver's connection is checked first;
    // a device node alone, such as a receiver's port, is no volume.
    auto* devices = new TDeviceWatcher(app_.get());
    connect(devices, &TDeviceWatcher::DevicesChanged, app_.get(), &AppContext::DevicesChanged);
    connect(devices, &TDeviceWatcher::VolumesChanged, app_.get(), &AppContext::DevicesChanged);
    connect(devices, &TDeviceWatcher::VolumesChanged, app_.get(), &AppContext::VolumesChanged);
}

TCorvane45Main::~TCorvane45Main() {
    // Dashboards and panes show what the features own, so they go first.
    qDeleteAll(findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly));
}

void TCorvane45Main::Start() {
    // A platform that maximises a window by itself has given it its size before it is shown, but the window learns
    // that size only after its first frame, which would be drawn in vain at the size that it had before: the window
    // waits for its size, or a moment if that does not come.
    const QWindow* handle = windowHandle();
    const bool sizeComing = isMaximized() && handle && handle->geometry().size() != size();
    if (sizeComing) setUpdatesEnabled(false);
    show();
    if (sizeComing) QTimer::singleShot(3s, this, [this] { setUpdatesEnabled(true); });
    emit app_->Started();
    app_->Commands.Refresh();
    secondTimer_.Start(1s);
    saveTimer_.Start(10min);
}

void TCorvane45Main::Restart() {
    restartRequested_ = true;
    close();
}

void TCorvane45Main::EndOnRequest() {
    // A second request while the user is asked whether to close despite unsaved data waits for that answer, which
    // holds: Cancel keeps the program running with what it could not save.
    if (endRequested_) return;
    endRequested_ = true;
    const bool closed = close();
    endRequested_ = false;
    if (closed) QApplication::exit();
}

void TCorvane45Main::OpenFiles(const QStringList& paths) {
    handedOverWait_.Run([this, paths] {
        for (const QString& path : paths) {
            if (const auto* open = app_->FileOpeners.Find(path)) {
                ReportErrors([&] { (*open)(path); });
            } else {
                ShowErrorBox(
                    Format(Translate("File.UnknownKind", "%s is not a kind of file that can be opened."), path));
            }
        }
        app_->Commands.Refresh();
    });
}

void TCorvane45Main::RunCommandWhenFree(const QString& commandId) {
    handedOverWait_.Run([this, commandId] { app_->Commands.Run(commandId); });
}

QDockWidget* TCorvane45Main::AddDashboard(const QString& objectName, const QString& title, QWidget* content,
                                          Qt::DockWidgetArea area, bool remembered, DashboardLook designed) {
    auto* dock = Make<QDockWidget>(this, objectName, title);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    if (!content) {
        // One whose content comes later holds an empty widget meanwhile, of a pixel at least, since the dock adds
        // the height of its caption bar, which an empty bar gives as -1.
        content = Make<QWidget>(dock, objectName + "Placeholder");
        content->setMinimumSize(1, 1);
    }
    SetDashboardContent(*dock, *content, area);
    addDockWidget(area, dock);
    remembered ? RememberVisibility(*app_, *dock, designed) : dock->setVisible(designed == DashboardLook::Shown);
    app_->Commands.Add(Menu::Dashboards, "Show" + objectName, title, [dock] { dock->setVisible(dock->isHidden()); })
        .CheckedWhen([dock] { return !dock->isHidden(); });
    return dock;
}

void TCorvane45Main::SetDashboardContent(QDockWidget& dock, QWidget& content, Qt::DockWidgetArea area) {
    const std::unique_ptr<QWidget> placeholder(dock.widget());
    dock.setWidget(Scrolled(dock, content, area));
}

void TCorvane45Main::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!secondTimer_.IsActive()) return;
    // Windows with unsaved changes are asked first: one that the user keeps open keeps the program as it was.
    const bool windowsClosed = CloseWindowsWithUnsavedChanges(*this);
    const int failedBefore = app_->FailedActions();
    if (windowsClosed) emit app_->SaveLibraries();
    // The settings hold where the libraries are: a flush that fails loses what was saved after a move, for the next
    // start reads the old folders. It is asked about as a library that could not be saved is.
    const bool settingsSaved = windowsClosed && ReportErrors(Settings::Flush);
    const bool asked = windowsClosed && (app_->FailedActions() > failedBefore || !settingsSaved);
    if (!windowsClosed || (asked && !CloseDespiteUnsavedData())) {
        event->ignore();
        if (std::exchange(restartRequested_, false)) CancelRestore();
        return;
    }
    // The question's event loop went on logging the track: what came meanwhile is saved too. Only that: the other
    // libraries told their failures before the question.
    if (asked) ReportErrors([this] { emit app_->SaveLogged(); });
    secondTimer_.Stop();
    saveTimer_.Stop();
    emit app_->Closing();
    SavePlacement();
    for (TToolWindow* window : findChildren<TToolWindow*>()) window->hide();
    // Told once: a flush that failed before the question fails again now, and the user chose to close all the same.
    if (settingsSaved) {
        ReportErrors(Settings::Flush);
    } else {
        try {
            Settings::Flush();
        } catch (const EFileError&) {
        }
    }
}

void TCorvane45Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const QWindow* handle = windowHandle();
    if (!updatesEnabled() && isVisible() && handle && size() == handle->geometry().size()) setUpdatesEnabled(true);
}

void TCorvane45Main::dragEnterEvent(QDragEnterEvent* event) {
    if (std::ranges::any_of(event->mimeData()->urls(), &QUrl::isLocalFile)) event->acceptProposedAction();
}

void TCorvane45Main::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedFiles(*event->mimeData());
    event->acceptProposedAction();
    // Later, so that a question does not hold up the program that the files came from.
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            for (const QString& path : paths) {
                const auto* open = app_->DropOpeners.Find(path);
                open ? void(ReportErrors([&] { (*open)(path); })) : OpenFiles({path});
            }
        },
        Qt::QueuedConnection);
}

void TCorvane45Main::AddFrameCommands() {
    const auto addBarSwitch = [this](const QString& id, const QString& caption, const TSetting<bool>& hidden) {
        const auto toggle = [this, &hidden] {
            hidden.Set(!hidden.Get());
            ShowChosenBars();
        };
        app_->Commands.Add(Menu::View, id, caption, toggle).CheckedWhen([&hidden] { return !hidden.Get(); });
    };
    addBarSwitch("ToolBars", Translate("Menu.ToolBars", "&Tool Bars"), HideToolBars);
    addBarSwitch("StatusBar", Translate("Menu.StatusBar", "&Status Bar"), HideStatusBar);
    app_->Commands.Add(Menu::File, "Exit", Translate("Menu.Exit", "E&xit"), [this] { close(); })
        .WithShortcut(Qt::CTRL | Qt::Key_Q);
}

void TCorvane45Main::ApplyEdition() {
    TAppProfile& profile = GetAppProfile();
    if (windowTitle().isEmpty()) setWindowTitle(profile.GetApplicationTitle());
    profile.AddMainMenuItems(*menuBar());
    profile.AddToolbarButtons(*findChild<QToolBar*>("MainToolBar"));
    if (QMenu* own = profile.GetEditionMenuItem(*this)) {
        menuBar()->insertMenu(findChild<QMenu*>("HelpMenu")->menuAction(), own);
    }
    if (profile.RunInstallHook) profile.RunInstallationHook();
    connect(qApp, &QApplication::applicationStateChanged, this, [busy = false](Qt::ApplicationState state) mutable {
        if (state != Qt::ApplicationActive || std::exchange(busy, true)) return;
        ReportErrors([] { GetAppProfile().OnApplicationActivate(); });
        busy = false;
    });
}

void TCorvane45Main::ShowChosenBars() {
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) bar->setVisible(!HideToolBars.Get());
    statusBar()->setVisible(!HideStatusBar.Get());
}

void TCorvane45Main::RestorePlacement() {
    if (GetAppProfile().UseSmallMainWindow()) {
        // The edition's fixed size, in the middle of the first screen's work area.
        QRect placement(0, 0, 800, 600);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            placement.moveCenter(screen->availableGeometry().center());
        }
        setGeometry(placement);
    } else {
        LoadFormPlacement(*this, "Window");
        RestoreMainFormPlacement(*this);
        setWindowState(StartMaximized.Get() ? Qt::WindowMaximized : Qt::WindowNoState);
    }
    ShowChosenBars();
}

void TCorvane45Main::SavePlacement() {
    SaveFormPlacement(*this, "Window");
    StartMaximized.Set(isMaximized());
}

void TCorvane45Main::EverySecond() {
    app_->Commands.Refresh();
    try {
        Settings::Flush();
    } catch (const EFileError& error) {
        // No box every second; closing the program tries once more and then asks for attention.
        statusBar()->showMessage(error.Message(), 2000);
    }
}
