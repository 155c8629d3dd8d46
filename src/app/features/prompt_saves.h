#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

#include "platform/clock.h"

class QStatusBar;
class TFolderTree;

/// Writes a library soon after it changes, so that a crash or a power cut costs seconds of work: `Quiet` after the
/// last change, and never later than `Longest` after the first one that is not on disk yet, so that a track that
/// grows every second is written at least that often. Only this library is written, through its own save. A save
/// that fails leaves the library unsaved, and it is tried again every `Retry` until one succeeds, so that what was
/// added meanwhile reaches the disk as soon as the disk takes it. It lives as long as the library, as its child.
class TPromptSave : public QObject {
public:
    static constexpr std::chrono::milliseconds Quiet{3000};
    static constexpr std::chrono::milliseconds Longest{15000};
    static constexpr std::chrono::milliseconds Retry{15000};

    /// Made with `new`: the tree owns it.
    TPromptSave(TFolderTree& tree, std::function<void()> save);

    /// Runs the library's load, and from then on writes its changes; the load is not a change. A load that fails
    /// still leaves the changes that follow watched, and its error goes to the caller.
    void WatchAfter(const std::function<void()>& load);
    /// The save on command, on the ten-minute clock and before closing; none while one of this library runs.
    /// Its errors go to the caller, and count as told: like a prompt save's, its outcome decides whether the next
    /// failure of a prompt save is shown. A failure that was told already, and lasts, comes as `ECancelled`, which
    /// counts as failed and shows nothing.
    void SaveNow();
    /// While the library is unsaved, the status bar names it as `what`, such as "waypoints".
    void MarkInStatusBar(QStatusBar& bar, const QString& what);

private:
    void Changed();
    void SaveSoon();
    void Save();
    /// The outcome of the latest save.
    void Attempted(bool saved);

    std::function<void()> save_;
    TClockTimer quiet_{[this] { SaveSoon(); }};
    TClockTimer longest_{[this] { SaveSoon(); }};
    TClockTimer retry_{[this] { SaveSoon(); }};
    bool watching_ = false;
    bool saving_ = false;
    /// A failure is shown once: a full disk would otherwise bring a message at every fix.
    bool failing_ = false;
    /// Counts the saves begun, so that only the latest says whether the library is failing.
    unsigned attempts_ = 0;
    /// A save failed, and none has succeeded since.
    bool unsaved_ = false;
    QPointer<QStatusBar> statusBar_;
    QString what_;
};
