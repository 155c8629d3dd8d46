#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

#include "app/maps/modal_wait.h"

/// Where what the chart-card scans found comes into the library, pass by pass. Indexing closes the shown chart, which a
/// modal window or popup menu may be working on, so a pass waits for the last such window to close; only a window that
/// watches the passes asked for them and works on no chart, and they run while it is up.
class TChartCardPasses : public QObject {
    Q_OBJECT
public:
    TChartCardPasses();

    /// Runs the pass now, or once nothing holds it back. Each pass reads what the latest scan found, so of those that
    /// waited only the last runs.
    void Run(std::function<void()> pass);
    /// Calls `handler` in `context` after each pass, until the connection that it gives is broken or `context` goes;
    /// meanwhile the passes run under the window of `context`.
    QMetaObject::Connection Watch(QObject& context, std::function<void()> handler);

signals:
    /// The library has taken in what the latest scan found.
    void Done();

private:
    struct TWatcher {
        QPointer<QObject> Context;
        QMetaObject::Connection Connection;
    };

    bool IsWatchedBy(const QWidget& window) const;

    std::vector<TWatcher> watchers_;
    int latest_ = 0;
    TModalWait wait_;
};
