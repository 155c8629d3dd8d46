/*
 * Keeps one unowned pointer to a reader for callers to share.
 */
#include "charts/cards/shown_chart.h"

namespace {

TCvnSelvarinMap* Shown = nullptr;

}  // namespace

TCvnSelvarinMap* ShownChartCardReader() {
    return Shown;
}

void SetShownChartCardReader(TCvnSelvarinMap* reader) {
    Shown = reader;
}
