#include "app/app_context.h"

#include "core/ui/dialog.h"
#include "core/ui/message_box.h"

AppContext::~AppContext() {
    disconnect();
    // A destructor that asks for a window never made gets none.
    pending_.clear();
    while (!owned_.empty()) {
        // Out of the list first, so that a destructor that looks for it finds nothing.
        const auto last = std::move(owned_.back());
        owned_.pop_back();
    }
}

void AppContext::On(void (AppContext::*signal)(), std::function<void()> action) {
    connect(this, signal, this, [this, action = std::move(action)] {
        if (!ReportErrors(action)) ++failedActions_;
    });
}

void* AppContext::FindOwned(std::type_index type) const {
    const auto found = std::ranges::find_if(owned_, [&](const auto& entry) { return entry.first == type; });
    return found == owned_.end() ? nullptr : found->second.get();
}

void* AppContext::MakePending(std::type_index type) {
    const auto found = std::ranges::find(pending_, type, &TPending::Type);
    if (found == pending_.end()) return nullptr;
    // Out of the list first, so that making it, or a use of it, that asks for it again finds it made.
    TPending pending = std::move(*found);
    pending_.erase(found);
    void* made = pending.Make();
    for (const auto& use : pending.Uses) use(made);
    return made;
}

TCommand& AddWindowSwitch(AppContext& app, Menu menu, const QString& id, const QString& caption, TToolWindow& window) {
    QObject::connect(&window, &TToolWindow::VisibilityChanged, &app.Commands, &TCommandRegistry::Refresh);
    return app.Commands.Add(menu, id, caption, [&window] { window.isVisible() ? window.hide() : window.Present(); })
        .CheckedWhen([&window] { return window.isVisible(); });
}
