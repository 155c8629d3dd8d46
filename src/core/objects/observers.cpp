/*
 * Delivers receiver events to subscribers by key and mask, and provides the shared lists, each
 * created on first use.
 */
#include "core/objects/observers.h"

void TCvnGpsEventHandlerList::Add(TGpsSubscription subscription) {
    // Entries without an owner go before the search, so that their key can be taken again with a
    // new handler.
    std::erase_if(subscriptions_, [](const TGpsSubscription& entry) { return entry.Owner.isNull(); });
    const auto existing = std::ranges::find(subscriptions_, subscription.Key, &TGpsSubscription::Key);
    if (existing == subscriptions_.end()) {
        subscriptions_.push_back(std::move(subscription));
    } else {
        existing->Mask = subscription.Mask;
    }
}

void TCvnGpsEventHandlerList::Notify(QObject* driver, GpsEvents events, TGpsFix fix) const {
    // Handlers may subscribe meanwhile.
    const std::vector<TGpsSubscription> subscriptions = subscriptions_;
    for (const TGpsSubscription& entry : subscriptions) {
        // The owner is checked just before each call, as an earlier handler in this round may have
        // destroyed it.
        if (entry.Owner && entry.Mask.testAnyFlags(events)) entry.Handler(driver, events, fix);
    }
}

TCvnGpsEventHandlerList& GpsObservers() {
    static TCvnGpsEventHandlerList list;
    return list;
}

TCvnTrackEventHandlerList& TrackObservers() {
    static TCvnTrackEventHandlerList list;
    return list;
}

TCvnNotifyEventHandlerList& SettingsObservers() {
    static TCvnNotifyEventHandlerList list;
    return list;
}
