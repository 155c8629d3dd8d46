#pragma once

#include <QMainWindow>

#include <memory>

#include "app/app_context.h"
#include "app/maps/modal_wait.h"
#include "platform/clock.h"

class QDockWidget;

/// How a dashboard starts before the user has shown or hidden it.
enum class DashboardLook { Hidden, Shown };

/// The frame around the map: menus, tool bars, dashboards and status panes. What they hold comes from the features.
class TCorvane45Main : public QMainWindow {
    Q_OBJECT
public:
    TCorvane45Main();
    ~TCorvane45Main() override;

    AppContext& App() { return *app_; }

    /// Shows the window and has the features load the user's data.
    void Start();
    /// Closes the window, and asks that the program be started again.
    void Restart();
    bool RestartRequested() const { return restartRequested_; }
    /// A request from outside to end the program, such as a signal: it closes the window as the user would, and ends
    /// the program unless the user keeps it open.
    void EndOnRequest();
    /// Hands each file to the feature that opens its kind, once no modal window is up: a second start hands its files
    /// over at any time.
    void OpenFiles(const QStringList& paths);
    /// Runs the command by the same rule, after the files handed over before: a second start asks for it at any time.
    void RunCommandWhenFree(const QString& commandId);

    /// Docks `content` beside the map, with a switch in the Dashboards menu: at first as `designed`, later as it was
    /// left unless `remembered` is off.
    QDockWidget* AddDashboard(const QString& objectName, const QString& title, QWidget* content,
                              Qt::DockWidgetArea area = Qt::RightDockWidgetArea, bool remembered = true,
                              DashboardLook designed = DashboardLook::Hidden);
    /// On the right, later as it was left.
    QDockWidget* AddDashboard(const QString& objectName, const QString& title, QWidget* content,
                              DashboardLook designed) {
        return AddDashboard(objectName, title, content, Qt::RightDockWidgetArea, true, designed);
    }
    /// Fills a dashboard that was added without its content, in its place among the others, once it is wanted.
    void SetDashboardContent(QDockWidget& dock, QWidget& content, Qt::DockWidgetArea area);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AddFrameCommands();
    void ApplyEdition();
    void ShowChosenBars();
    void RestorePlacement();
    void SavePlacement();
    void EverySecond();

    std::unique_ptr<AppContext> app_;
    bool restartRequested_ = false;
    bool endRequested_ = false;
    TClockTimer secondTimer_{[this] { EverySecond(); }};
    TClockTimer saveTimer_{[this] { emit app_->SaveLibraries(); }};
    TModalWait handedOverWait_;
};
