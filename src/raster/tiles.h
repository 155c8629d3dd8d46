#pragma once

#include <QImage>

#include <list>
#include <map>

struct TTileKey {
    /// The tile is of the image reduced by 2^Level.
    int Level = 0;
    int Row = 0;
    int Column = 0;

    auto operator<=>(const TTileKey&) const = default;
};

/// Finished tiles, of which the least recently used go when their bytes pass the capacity. A tile comes in only once
/// it is filled, so a failed decode leaves nothing behind.
class TTiles {
public:
    explicit TTiles(qint64 capacity) : capacity_(capacity) {}

    /// In bytes; 0 or less is ignored.
    void SetCapacity(qint64 capacity);
    void Clear();
    qint64 Bytes() const { return bytes_; }

    bool Contains(const TTileKey& key) const { return places_.contains(key); }
    /// Null when it is not there. A hit counts as a use.
    QImage GetTile(const TTileKey& key);
    /// The same, but removes it.
    QImage TakeTile(const TTileKey& key);
    void PutTile(const TTileKey& key, const QImage& image);

private:
    struct TTile {
        TTileKey Key;
        QImage Image;
    };

    void Trim();

    qint64 capacity_;
    qint64 bytes_ = 0;
    /// Most recently used first.
    std::list<TTile> recent_;
    std::map<TTileKey, std::list<TTile>::iterator> places_;
};
