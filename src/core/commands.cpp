#include "core/commands.h"

#include <QMenu>
#include <QToolBar>

#include "core/ui/message_box.h"
#include "platform/errors.h"

TCommand::TCommand(Menu menu, const QString& id, const QString& caption, QObject* parent)
    : QAction(caption, parent), menu_(menu) {
    setObjectName(id);
}

TCommand& TCommand::WithIcon(const QIcon& icon) {
    setIcon(icon);
    return *this;
}

TCommand& TCommand::WithShortcut(const QKeySequence& keys) {
    setShortcuts(shortcuts() << keys);
    return *this;
}

TCommand& TCommand::WithToolTip(const QString& text) {
    setToolTip(text);
    return *this;
}

TCommand& TCommand::EnabledWhen(TCondition condition) {
    enabled_ = std::move(condition);
    return *this;
}

TCommand& TCommand::VisibleWhen(TCondition condition) {
    visible_ = std::move(condition);
    return *this;
}

TCommand& TCommand::CheckedWhen(TCondition condition) {
    checked_ = std::move(condition);
    setCheckable(true);
    return *this;
}

void TCommand::Refresh() {
    if (visible_) setVisible(visible_());
    if (enabled_) setEnabled(enabled_());
    if (checked_) setChecked(checked_());
}

TCommand& TCommandRegistry::Add(Menu menu, const QString& id, const QString& caption, std::function<void()> run) {
    if (Find(id)) throw ECorvane("The command " + id + " was added twice");
    TCommand* command = commands_.emplace_back(new TCommand(menu, id, caption, this));
    connect(command, &QAction::triggered, this, [this, command, run = std::move(run)] {
        // A key can arrive while the state that the command shows is out of date.
        command->Refresh();
        if (command->isEnabled()) ReportErrors(run);
        Refresh();
    });
    return *command;
}

void TCommandRegistry::AddSubMenu(Menu menu, const QString& id, const QString& caption, Menu subMenu) {
    subMenus_.push_back({menu, id, caption, subMenu});
}

TCommand* TCommandRegistry::Find(const QString& id) const {
    const auto found = std::ranges::find(commands_, id, &QObject::objectName);
    return found == commands_.end() ? nullptr : *found;
}

void TCommandRegistry::Run(const QString& id) {
    if (TCommand* command = Find(id)) {
        command->Refresh();
        if (command->isEnabled()) command->trigger();
    }
}

void TCommandRegistry::SetOrder(Menu menu, const QStringList& ids) {
    orders_[menu] = ids;
}

void TCommandRegistry::Fill(QMenu& target, Menu menu) {
    Append(target, OrderOf(menu));
    std::erase_if(menuItems_, [](const auto& item) { return item.first.isNull(); });
    menuItems_.emplace_back(target.menuAction(), menu);
    connect(&target, &QMenu::aboutToShow, this, &TCommandRegistry::Refresh);
}

void TCommandRegistry::Fill(QToolBar& target, Menu menu) {
    Append(target, OrderOf(menu));
}

void TCommandRegistry::Fill(QToolBar& target, const QStringList& ids) {
    Append(target, ids);
}

void TCommandRegistry::Refresh() {
    for (TCommand* command : commands_) command->Refresh();
    for (const auto& [item, menu] : menuItems_) {
        if (item) item->setVisible(HasVisibleCommand(menu));
    }
}

QStringList TCommandRegistry::OrderOf(Menu menu) const {
    QStringList ids = orders_.contains(menu) ? orders_.at(menu) : QStringList();
    for (const TCommand* command : commands_) {
        if (command->Place() == menu && !ids.contains(command->objectName())) ids << command->objectName();
    }
    for (const TSubMenu& subMenu : subMenus_) {
        if (subMenu.Parent == menu && !ids.contains(subMenu.Id)) ids << subMenu.Id;
    }
    return ids;
}

void TCommandRegistry::Append(QWidget& target, const QStringList& ids) {
    bool startsGroup = true;
    const auto append = [&](QAction* action) {
        if (std::exchange(startsGroup, false) && !target.actions().isEmpty()) {
            target.addAction(QString())->setSeparator(true);
        }
        target.addAction(action);
    };
    for (const QString& id : ids) {
        if (id == Separator) {
            startsGroup = true;
        } else if (TCommand* command = Find(id)) {
            append(command);
        } else if (const auto sub = std::ranges::find(subMenus_, id, &TSubMenu::Id); sub != subMenus_.end()) {
            auto* menu = new QMenu(sub->Caption, &target);
            menu->setObjectName(id);
            Fill(*menu, sub->Content);
            append(menu->menuAction());
        }
    }
}

bool TCommandRegistry::HasVisibleCommand(Menu menu) const {
    const auto isShown = [menu](const TCommand* command) { return command->Place() == menu && command->isVisible(); };
    const auto holdsOne = [&](const TSubMenu& sub) { return sub.Parent == menu && HasVisibleCommand(sub.Content); };
    return std::ranges::any_of(commands_, isShown) || std::ranges::any_of(subMenus_, holdsOne);
}
