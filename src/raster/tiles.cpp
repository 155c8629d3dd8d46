/*
 * Keeps images in order of use within a byte limit: `recent_` owns the tiles, `places_` points
 * into it, and `bytes_` has to match the list, which is why replacing and trimming both go through
 * TakeTile.
 */
#include "raster/tiles.h"

void TTiles::SetCapacity(qint64 capacity) {
    if (capacity <= 0) return;
    capacity_ = capacity;
    Trim();
}

void TTiles::Clear() {
    places_.clear();
    recent_.clear();
    bytes_ = 0;
}

QImage TTiles::GetTile(const TTileKey& key) {
    const auto place = places_.find(key);
    if (place == places_.end()) return {};
    recent_.splice(recent_.begin(), recent_, place->second);
    return place->second->Image;
}

QImage TTiles::TakeTile(const TTileKey& key) {
    const auto place = places_.extract(key);
    if (!place) return {};
    const QImage image = place.mapped()->Image;
    recent_.erase(place.mapped());
    bytes_ -= image.sizeInBytes();
    return image;
}

void TTiles::PutTile(const TTileKey& key, const QImage& image) {
    TakeTile(key);
    recent_.push_front({key, image});
    places_[key] = recent_.begin();
    bytes_ += image.sizeInBytes();
    Trim();
}

// The key is copied because TakeTile erases the list entry that holds it.
void TTiles::Trim() {
    while (bytes_ > capacity_) TakeTile(TTileKey(recent_.back().Key));
}
