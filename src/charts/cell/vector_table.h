#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "charts/s57/s57_file.h"

namespace enc_decoding {

/// A pair of coordinates as the file gives them, latitude first.
using TStoredPoint = std::array<std::int32_t, 2>;

struct TVector {
    const TIso8211Record* Record = nullptr;
    /// For an edge, its place among the edges decoded ahead of the features.
    int Decoded = -1;
    /// The point of a record of one point, as most nodes are: an edge takes it from here, not from the record.
    std::optional<TStoredPoint> OnlyPoint;
};

/// The vector records by their identity, in one block: a cell has tens of thousands, and the edges and features look
/// them up several times each. A slot holds a record's place, not its address, so that the table of a large cell
/// takes a quarter as much fresh memory.
///
/// An identity is a record name and a number, and the numbers of each name mostly run from 1 up. The slots lie in
/// pages of numbers that follow one another, in the order of the identities, so that the records that a feature or
/// an edge names, which mostly have numbers near one another, lie near one another in memory: spread over the table,
/// nearly each was a wait for the memory. Identities too far apart to fill their pages are hashed into a table with
/// open addressing instead.
class TVectorTable {
public:
    TVectorTable() = default;
    /// Room for the records of those identities, of those of `records`.
    template <class TIdentities>
    TVectorTable(TIdentities identities, const std::vector<TIso8211DR>& records) : records_(&records) {
        std::size_t count = 0;
        for (const TRecordIdentity identity : identities) {
            if (pages_.empty() || pages_.back() != PageOf(identity)) pages_.push_back(PageOf(identity));
            ++count;
        }
        std::ranges::sort(pages_);
        pages_.erase(std::ranges::unique(pages_).begin(), pages_.end());
        // Pages mostly full need no more slots than the table that the identities would otherwise be hashed into.
        if (pages_.size() * PageSize > 2 * count + PageSize) {
            pages_.clear();
            slots_.resize(std::bit_ceil(2 * count + 2));
            return;
        }
        slots_.resize(std::max<std::size_t>(pages_.size() * PageSize, 1));
        // A few dozen pages, found by a table small enough to stay in the cache.
        pageIndex_.resize(std::bit_ceil(4 * pages_.size()));
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            *PageEntryOf(pages_[i]) = {pages_[i] + 1, static_cast<std::uint32_t>(i)};
        }
    }

    /// A record of an identity that came before takes its place.
    void Add(TRecordIdentity identity, std::size_t record, int decoded, std::optional<TStoredPoint> onlyPoint) {
        TSlot& slot = slots_[*SlotOf(identity)];
        slot.Identity = identity;
        slot.Place = static_cast<std::uint32_t>(record + 1);
        slot.Decoded = onlyPoint ? OfOnePoint : decoded;
        slot.Point = onlyPoint.value_or(TStoredPoint());
    }
    /// Only reads the table, so several threads may look up at once.
    std::optional<TVector> Find(TRecordIdentity identity) const {
        const std::optional<std::size_t> at = SlotOf(identity);
        if (!at) return std::nullopt;
        const TSlot& slot = slots_[*at];
        if (slot.Place == 0 || slot.Identity != identity) return std::nullopt;
        if (slot.Decoded == OfOnePoint) return TVector{&(*records_)[slot.Place - 1], -1, slot.Point};
        return TVector{&(*records_)[slot.Place - 1], slot.Decoded};
    }

private:
    /// In place of `Decoded`, for a record that is no edge and holds one point.
    static constexpr int OfOnePoint = -2;
    /// Identities of a page differ in their last bits only.
    static constexpr int PageBits = 10;
    static constexpr std::size_t PageSize = std::size_t(1) << PageBits;

    /// 24 bytes: a slot of a node holds its point, so that the edges, which look up two nodes each, need not visit
    /// the records of the nodes and their fields, scattered through the memory.
    struct TSlot {
        TRecordIdentity Identity = 0;
        /// One past the record's place; 0 for an empty slot.
        std::uint32_t Place = 0;
        int Decoded = -1;
        TStoredPoint Point{};
    };

    static TRecordIdentity PageOf(TRecordIdentity identity) { return identity >> PageBits; }

    /// The slot of that identity, or the empty one where it would go; none for an identity of no page.
    std::optional<std::size_t> SlotOf(TRecordIdentity identity) const {
        if (!pages_.empty()) {
            const TPageEntry& page = *PageEntryOf(PageOf(identity));
            if (page.PagePlusOne == 0) return std::nullopt;
            return std::size_t(page.Index) * PageSize + (identity & (PageSize - 1));
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Spread(identity) & mask;; at = (at + 1) & mask) {
            const TSlot& slot = slots_[at];
            if (slot.Place == 0 || slot.Identity == identity) return at;
        }
    }

    /// Fibonacci hashing spreads numbers in runs over the whole table.
    static std::size_t Spread(TRecordIdentity identity) { return (identity * 0x9E3779B97F4A7C15) >> 32; }

    struct TPageEntry {
        /// 0 for an empty entry.
        TRecordIdentity PagePlusOne = 0;
        std::uint32_t Index = 0;
    };

    /// The entry of that page, or the empty one where it would go.
    const TPageEntry* PageEntryOf(TRecordIdentity page) const {
        const std::size_t mask = pageIndex_.size() - 1;
        for (std::size_t at = Spread(page) & mask;; at = (at + 1) & mask) {
            const TPageEntry& entry = pageIndex_[at];
            if (entry.PagePlusOne == 0 || entry.PagePlusOne == page + 1) return &entry;
        }
    }
    TPageEntry* PageEntryOf(TRecordIdentity page) {
        return const_cast<TPageEntry*>(std::as_const(*this).PageEntryOf(page));
    }

    const std::vector<TIso8211DR>* records_ = nullptr;
    /// The pages of the slots, in order, and where each lies; none when the slots are hashed.
    std::vector<TRecordIdentity> pages_;
    std::vector<TPageEntry> pageIndex_;
    std::vector<TSlot> slots_{1};
};

}  // namespace enc_decoding
