#include <QApplication>
#include <QClipboard>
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

#include <set>

#include "app/main_window.h"
#include "app/startup.h"
#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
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

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || event->type() != QEvent::Show || event->spontaneous() || !dialog->isModal()) return false;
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
            dialog->reject();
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

struct TEdition {
    const char* Switch;
    const char* Name;
};

class CommandWalk : public testing::TestWithParam<TEdition> {
protected:
    void SetUp() override {
        PreviousHandler = qInstallMessageHandler(KeepWarnings);
        Warnings.clear();
        // The walk of an edition before would have left the same picture there.
        QApplication::clipboard()->clear();
        dismisser_.Prefix = QString("walk-%1-").arg(GetParam().Name);
        PrepareProgram({GetExecutableFolder() + "Corvane45", GetParam().Switch});
        window_ = std::make_unique<TCorvane45Main>();
        window_->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        Settle();
        OpenSampleMap();
        hadMap_ = window_->App().Get<TCvnMap>().HasMap();
    }

    void TearDown() override {
        if (window_) window_->close();
        window_.reset();
        Settle();
        SetAppProfile(nullptr);
        qInstallMessageHandler(PreviousHandler);
    }

    void OpenSampleMap() {
        if (!HaveSamples()) return;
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
                Screenshot(*opened, QString("walk-%1-%2").arg(GetParam().Name, name));
                Walk(*opened, by + " > " + name);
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
            const QString name = where + " > " + NameOf(*action);
            const TVisibleState before = State(window, ticks);
            action->trigger();
            Settle();
            const TVisibleState after = State(window, ticks);
            for (const QString& text : dismisser_.TakeMessages()) walked_ << name + ": message \"" + text + '"';
            for (const QString& warning : std::exchange(Warnings, {})) {
                ADD_FAILURE() << qPrintable(name) << " warned: " << qPrintable(warning);
            }
            // Choosing the choice that holds already, or work that goes on out of sight, is no fault.
            const bool chosenAlready = action->isCheckable() && action->isChecked();
            EXPECT_TRUE(before != after || chosenAlready || outOfSight_.contains(action->objectName()))
                << qPrintable(name) << " did nothing visible";
            CloseOpened(before.Windows, name);
            if (hadMap_ && !window_->App().Get<TCvnMap>().HasMap()) OpenSampleMap();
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
                               "PW2InstallGoogleEarthMenuItem",
                               // Those that may find their work done: the dock shown, the defaults set, the
                               // whole map in view.
                               "Ais", "DefaultSettings", "ZoomAll"};
    QStringList walkedWindows_;
    QStringList walked_;
    bool hadMap_ = false;
};

TEST_P(CommandWalk, EveryOfferedCommandOpensOrChangesSomething) {
    Screenshot(*window_, QString("walk-%1-main").arg(GetParam().Name));
    Walk(*window_, GetParam().Name);
    // The map's context menu is filled as it opens, so its commands are walked from the registry.
    QList<QPointer<QAction>> context;
    for (TCommand* command : window_->App().Commands.findChildren<TCommand*>()) {
        if (command->Place() == Menu::MapContext) context << command;
    }
    Walk(context, GetParam().Name + QString(" > map menu"));
    for (const QString& line : walked_) std::printf("%s\n", qPrintable(line));
}

INSTANTIATE_TEST_SUITE_P(Editions, CommandWalk,
                         testing::Values(TEdition{"/AppCorvane", "Corvane"}, TEdition{"/AppUK", "UK"},
                                         TEdition{"/AppBrindmap", "Brindmap"},
                                         TEdition{"/AppSelvarinPelworth", "Pelworth"},
                                         TEdition{"/AppBrontalPlotwise", "Plotwise"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
