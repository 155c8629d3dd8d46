/*
 * Checks which handlers of a GPS event list are called and in what order, by letting them add
 * letters to one string.
 */
#include "core/objects/observers.h"

#include "support/test_support.h"

namespace {

TEST(GpsObservers, HearTheirEventsWhileTheirOwnerLives) {
    TCvnGpsEventHandlerList list;
    auto owner = std::make_unique<QObject>();
    QString calls;
    // The letter is captured by value because the parameter is gone when note returns.
    const auto note = [&](char name) { return [&, name](QObject*, GpsEvents, const TGpsFix&) { calls += name; }; };
    list.Add({GpsEvent::Time, 0, owner.get(), note('a')});
    list.Add({GpsEvent::Position, 0, owner.get(), note('b')});
    // This handler adds to the list while Notify is going through it.
    list.Add({GpsEvent::Position, 1, owner.get(), [&](auto...) {
                  list.Add({GpsEvent::Position, 2, owner.get(), note('c')});
              }});
    list.Notify(nullptr, GpsEvent::Time, {});
    list.Notify(nullptr, GpsEvent::Time | GpsEvent::Position, {});
    EXPECT_EQ(calls, "a");
    list.Notify(nullptr, GpsEvent::Position, {});
    owner.reset();
    list.Notify(nullptr, GpsEvent::Position, {});
    EXPECT_EQ(calls, "aac");
}

}  // namespace
