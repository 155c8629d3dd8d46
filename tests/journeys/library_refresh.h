#pragma once

#include <QTimer>

#include "app/app_context.h"
#include "maplibrary/ui/library_window.h"
#include "support/test_support.h"

/// What the library window's timer does half a minute after the window opens: the products, the Swiss map server
/// among them, are asked again for their maps.
inline void RunLibraryRefreshTimer(AppContext& app) {
    auto* timer = app.Get<TCvnLibForm>().findChild<QTimer*>("RefreshTimer");
    ASSERT_NE(timer, nullptr);
    const int interval = timer->interval();
    timer->start(0);
    ASSERT_TRUE(WaitUntil([timer] { return !timer->isActive(); }));
    timer->setInterval(interval);
}
