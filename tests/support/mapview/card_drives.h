#pragma once

#include <QString>

#include "mapview/cards/chart_card_folders.h"

/// A card in a reader at `root` for the chart-card folder routines, with `used` bytes on it and `room` bytes that the
/// disk of the chart folder has free, as long as it lives. The machine's own volumes hold no card.
class TCardInReader {
public:
    explicit TCardInReader(const QString& root, qint64 used = 1 << 20, qint64 room = qint64(100) << 30)
        : before_(
              SetChartCardDrives({[root] {
                                      return std::vector<TVolume>{{root, "CARD", true}};
                                  },
                                  [used](const QString&) { return used; }, [room](const QString&) { return room; }})) {}
    ~TCardInReader() { SetChartCardDrives(before_); }
    TCardInReader(const TCardInReader&) = delete;
    TCardInReader& operator=(const TCardInReader&) = delete;

private:
    TCardCacheDrives before_;
};
