#include "app/app_context.h"

#include "core/ui/dialog.h"
#include "core/ui/message_box.h"

AppContext::~AppContext() {
    disconnect();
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

TCommand& AddWindowSwitch(AppContext& app, Menu menu, const QString& id, const QString& caption, TToolWindow& window) {
    QObject::connect(&window, &TToolWindow::VisibilityChanged, &app.Commands, &TCommandRegistry::Refresh);
    return app.Commands.Add(menu, id, caption, [&window] { window.isVisible() ? window.hide() : window.Present(); })
        .CheckedWhen([&window] { return window.isVisible(); });
}
