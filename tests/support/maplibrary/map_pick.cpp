/*
 * Scripts the user's side of the map library window: the caller's step runs first, then a button
 * is pressed if the window is still open.
 */
#include "support/maplibrary/map_pick.h"

#include <QPushButton>

#include <stdexcept>

#include "support/test_support.h"

TDialogScript& CancelMapPick(TDialogScript& user, std::function<void(QWidget&)> look) {
    return user.Modal("MapLibForm", [look](QWidget& window) {
        if (look) look(window);
        if (window.isVisible()) Child<QPushButton>(window, "CancelButton").click();
    });
}

TDialogScript& OpenInMapPick(TDialogScript& user, std::function<void(QWidget&)> choose) {
    return user.Modal("MapLibForm", [choose](QWidget& window) {
        choose(window);
        if (window.isVisible()) Child<QPushButton>(window, "OKButton").click();
        // A window that stays open after OK counts as a failure.
        if (window.isVisible()) throw std::runtime_error("it stayed open after OK");
    });
}
