#pragma once

#include <QString>

#include <functional>
#include <optional>

/// Keeps the listings of a folder dialog one at a time. A listing may ask the user a question; while it stands, the
/// event loop runs and the folder tree, which follows the disk, may move to another folder (a disc taken out) and ask
/// for that one. Such a request waits until the running listing ends; the running listing's results are then dropped,
/// as its folder is no longer the one shown, and the folder asked for last is listed in its turn.
class TListingTurns {
public:
    /// Shows what a listing found; empty when there is nothing to show.
    using TShow = std::function<void()>;
    using TListing = std::function<TShow()>;

    /// Runs `listing` for `folder` now, or, while another runs, in its turn after it. A request for the folder being
    /// listed withdraws the one that waits, so that the running listing is shown after all.
    void Request(const QString& folder, TListing listing);
    /// Another folder waits: the running listing may stop early, as its results will be dropped.
    bool Overtaken() const { return waiting_.has_value(); }

private:
    struct TRequest {
        QString Folder;
        TListing Listing;
    };

    std::optional<TRequest> running_;
    std::optional<TRequest> waiting_;
};
