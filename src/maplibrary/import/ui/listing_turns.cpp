/*
 * Runs the listings in a loop instead of nesting them: a request made from inside one is put into
 * waiting_ and returns, and the loop of the outer call takes it up.
 */
#include "maplibrary/import/ui/listing_turns.h"

#include <QScopeGuard>

#include <utility>

void TListingTurns::Request(const QString& folder, TListing listing) {
    if (running_) {
        if (folder.compare(running_->Folder, Qt::CaseInsensitive) == 0) {
            waiting_.reset();
        } else {
            waiting_ = TRequest{folder, std::move(listing)};
        }
        return;
    }
    // Clears both on an exception too; otherwise later requests would wait for good.
    const auto idle = qScopeGuard([this] {
        running_.reset();
        waiting_.reset();
    });
    running_ = TRequest{folder, std::move(listing)};
    while (running_) {
        const TShow show = running_->Listing();
        running_ = std::exchange(waiting_, std::nullopt);
        if (!running_ && show) show();
    }
}
