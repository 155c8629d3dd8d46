#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/ui/exchange_page.h"
#include "libraries/formats/data_formats.h"

/// The waypoint, route and track pages of a window that exchanges the libraries with another side (a file, a
/// handheld). A page's buttons run its three commands, and so does anyone who names the page's kind: Upload copies the
/// library's selection to the other side, Download brings the other side's selection into the library, Delete takes
/// the other side's selection away. A window without one of the libraries leaves its page out, and that kind's commands
/// do nothing.
class TLibraryPages {
public:
    /// The window gives the new page its commands and builds it.
    TExchangePage& Add(DataKind kind);
    /// Null for a page left out.
    TExchangePage* Find(DataKind kind) const;
    /// A page that the window has; throws `std::out_of_range` for one left out.
    TExchangePage& Of(DataKind kind) const;

    void Upload(DataKind kind) const;
    void Download(DataKind kind) const;
    void Delete(DataKind kind) const;

    /// Every page's buttons; `reachable` says whether the other side can be reached.
    void RefreshButtons(bool reachable = true) const;

private:
    std::vector<std::pair<DataKind, std::unique_ptr<TExchangePage>>> pages_;
};
