#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "core/commands.h"
#include "platform/errors.h"
#include "platform/extension_registry.h"

class TCorvane45Main;
class TToolWindow;
class TMapLibraryPanel;

/// What the features of the program share. Each file of `features/` adds its models, windows and commands here and
/// connects them to those of the features before it.
class AppContext : public QObject {
    Q_OBJECT
public:
    explicit AppContext(TCorvane45Main& window) : Window(window) {}
    ~AppContext() override;

    TCorvane45Main& Window;
    TCommandRegistry Commands;
    /// What opens a file that was dropped on the main window or named on the command line.
    TExtensionRegistry<std::function<void(const QString& path)>> FileOpeners;
    /// Where a dropped file is opened otherwise than one named on the command line.
    TExtensionRegistry<std::function<void(const QString& path)>> DropOpeners;

    /// Creates the program's one T. All are destroyed in the opposite order, before the main window.
    template <class T, class... Arguments>
    T& Own(Arguments&&... arguments) {
        auto object = std::make_unique<T>(std::forward<Arguments>(arguments)...);
        T& created = *object;
        if constexpr (std::derived_from<T, QObject>) {
            // Its Qt parent, such as a dashboard's dock, may delete it first.
            const QPointer<QObject> alive = object.get();
            owned_.emplace_back(typeid(T), std::shared_ptr<void>(object.release(), [alive](void*) { delete alive; }));
        } else {
            owned_.emplace_back(typeid(T), std::move(object));
        }
        return created;
    }

    /// Makes the program's one T only when `Find` or `Get` first asks for it, so that a window that the user has not
    /// opened costs the start nothing. `make` calls `Own<T>`. One never asked for is never made.
    template <class T>
    void OwnWhenAsked(std::function<T&()> make) {
        pending_.push_back({typeid(T), [make = std::move(make)]() -> void* { return &make(); }, {}});
    }

    /// Runs `use` on the program's T as soon as it exists: at once if it does, else right after it is made. This is
    /// how a feature connects to a T that another feature makes when asked.
    template <class T>
    void WhenMade(std::function<void(T&)> use) {
        if (T* made = Made<T>()) return use(*made);
        const auto pending = std::ranges::find(pending_, std::type_index(typeid(T)), &TPending::Type);
        if (pending == pending_.end()) throw ECorvane(QString("No feature provides ") + typeid(T).name());
        pending->Uses.push_back([use = std::move(use)](void* made) { use(*static_cast<T*>(made)); });
    }

    /// The T if it has been made; makes none.
    template <class T>
    T* Made() const {
        return static_cast<T*>(FindOwned(typeid(T)));
    }

    /// Null when this edition has no T. One that is owned when asked is made now.
    template <class T>
    T* Find() {
        if (T* made = Made<T>()) return made;
        return static_cast<T*>(MakePending(typeid(T)));
    }

    template <class T>
    T& Get() {
        T* object = Find<T>();
        if (!object) throw ECorvane(QString("No feature provides ") + typeid(T).name());
        return *object;
    }

    /// Runs `action` on a signal, for as long as the features live, and shows the user an exception that it throws.
    void On(void (AppContext::*signal)(), std::function<void()> action);
    /// How many of those actions have failed so far.
    int FailedActions() const { return failedActions_; }

signals:
    /// Every feature exists and the window is up: load the user's data.
    void Started();
    /// Save the user's data: on command, every ten minutes and before `Closing`.
    void SaveLibraries();
    /// What goes on logging while a question waits, the track being recorded, saved once more as the program ends.
    void SaveLogged();
    /// Stop ports and workers, and store settings.
    void Closing();
    /// Units, grids, formats or colours changed: refresh what shows them.
    void SettingsChanged();
    /// A volume or a device came or went: a receiver may have come or gone with it.
    void DevicesChanged();
    /// A volume was mounted or unmounted, such as a card, a stick or a disc; `DevicesChanged` comes with it.
    void VolumesChanged();
    /// The user installed maps into the library: the overlays taken from it come anew.
    void MapsInstalled();
    /// A view of the map library was made, besides the library window's own: give its menus their commands.
    void MapLibraryPanelMade(TMapLibraryPanel& panel);

private:
    struct TPending {
        std::type_index Type;
        std::function<void*()> Make;
        std::vector<std::function<void(void*)>> Uses;
    };

    void* FindOwned(std::type_index type) const;
    /// Null when nothing of that type is pending, or while the features are being destroyed.
    void* MakePending(std::type_index type);

    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> owned_;
    std::vector<TPending> pending_;
    int failedActions_ = 0;
};

/// A command that shows `window`, or hides it when it is up, and is checked exactly while it is up, however it closes.
TCommand& AddWindowSwitch(AppContext& app, Menu menu, const QString& id, const QString& caption, TToolWindow& window);
