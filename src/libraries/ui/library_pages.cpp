/*
 * Keeps the exchange pages by data kind and passes commands on to them, looking the page up at
 * each call.
 */
#include "libraries/ui/library_pages.h"

#include <stdexcept>

TExchangePage& TLibraryPages::Add(DataKind kind) {
    // Each page has its own allocation, so the reference stays valid when later additions make the
    // vector grow.
    return *pages_.emplace_back(kind, std::make_unique<TExchangePage>()).second;
}

TExchangePage* TLibraryPages::Find(DataKind kind) const {
    for (const auto& [pageKind, page] : pages_) {
        if (pageKind == kind) return page.get();
    }
    return nullptr;
}

TExchangePage& TLibraryPages::Of(DataKind kind) const {
    if (TExchangePage* page = Find(kind)) return *page;
    throw std::out_of_range("The window has no page of this kind");
}

void TLibraryPages::Upload(DataKind kind) const {
    // Both a page left out and a command not set end here quietly, unlike Of, which throws.
    if (const TExchangePage* page = Find(kind); page && page->UploadItems) page->UploadItems();
}

void TLibraryPages::Download(DataKind kind) const {
    if (const TExchangePage* page = Find(kind); page && page->DownloadItems) page->DownloadItems();
}

void TLibraryPages::Delete(DataKind kind) const {
    if (const TExchangePage* page = Find(kind); page && page->DeleteItems) page->DeleteItems();
}

void TLibraryPages::RefreshButtons(bool reachable) const {
    for (const auto& [kind, page] : pages_) page->RefreshButtons(reachable);
}
