#pragma once

#include <QAction>
#include <QPointer>

#include <functional>
#include <vector>

class QMenu;
class QToolBar;

/// Where a command is offered.
enum class Menu {
    /// Only on a tool bar, or by its key.
    None,
    File,
    Maps,
    View,
    Navigate,
    Places,
    Enc,
    Tools,
    Settings,
    Help,
    // Sub-menus of the menu bar.
    Import,
    Drawing,
    ImportMaps,
    MapTools,
    Overlays,
    Dashboards,
    Ais,
    Grib,
    StreetMaps,
    // Context menus, and what features add to the tool bars of the library windows.
    MapContext,
    WaypointsWindow,
    RoutesWindow,
    TracksWindow,
    MapLibraryWindow,
};

/// Something that the user can do. Its state is not pushed into it: it asks its conditions at each `Refresh`.
class TCommand : public QAction {
    Q_OBJECT
public:
    using TCondition = std::function<bool()>;

    TCommand(Menu menu, const QString& id, const QString& caption, QObject* parent);

    Menu Place() const { return menu_; }

    TCommand& WithIcon(const QIcon& icon);
    TCommand& WithShortcut(const QKeySequence& keys);
    TCommand& WithToolTip(const QString& text);
    TCommand& EnabledWhen(TCondition condition);
    TCommand& VisibleWhen(TCondition condition);
    /// Makes it a switch. The handler changes the state; the tick only shows it.
    TCommand& CheckedWhen(TCondition condition);

    void Refresh();

private:
    Menu menu_;
    TCondition enabled_;
    TCondition visible_;
    TCondition checked_;
};

/// The commands from which menus, tool bars and context menus are built.
class TCommandRegistry : public QObject {
    Q_OBJECT
public:
    /// In an order, stands between two groups.
    static constexpr const char* Separator = "-";

    using QObject::QObject;

    /// `id` becomes the object name and must be new. An exception from `run` is shown to the user.
    TCommand& Add(Menu menu, const QString& id, const QString& caption, std::function<void()> run);
    /// Shows the commands of `subMenu` under one item of `menu`, which is hidden while there are none.
    void AddSubMenu(Menu menu, const QString& id, const QString& caption, Menu subMenu);

    TCommand* Find(const QString& id) const;
    /// Runs the command if it exists and is enabled.
    void Run(const QString& id);

    /// Orders a menu by ids and separators. Ids that nobody added are passed over, and commands that are not listed
    /// follow in the order added.
    void SetOrder(Menu menu, const QStringList& ids);
    /// Appends the commands that `menu` has now.
    void Fill(QMenu& target, Menu menu);
    void Fill(QToolBar& target, Menu menu);
    void Fill(QToolBar& target, const QStringList& ids);

    /// Brings every command up to date. Happens by itself after each command and before a filled menu opens.
    void Refresh();

private:
    struct TSubMenu {
        Menu Parent;
        QString Id;
        QString Caption;
        Menu Content;
    };

    QStringList OrderOf(Menu menu) const;
    void Append(QWidget& target, const QStringList& ids);
    bool HasVisibleCommand(Menu menu) const;

    std::vector<TCommand*> commands_;
    std::vector<TSubMenu> subMenus_;
    std::map<Menu, QStringList> orders_;
    /// The items that open a filled menu, with what each shows.
    std::vector<std::pair<QPointer<QAction>, Menu>> menuItems_;
};
