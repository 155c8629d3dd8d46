#pragma once

#include <QIODevice>
#include <QImage>

// Writers of pictures too large to hold, which take them a band of rows at a time. Each checks at the start that the
// whole picture fits its format, and throws ECorvane when it does not.

/// An uncompressed BMP: 8 bits with a palette, or 24 bits without one. Its rows go bottom-up, so the bands come from
/// the bottom of the picture upwards.
class TBmpBandWriter {
public:
    TBmpBandWriter(QIODevice& out, QSize size, const QList<QRgb>& palette);

    /// Indexed8 with the palette, or any other format for 24 bits. Throws when it would pass the top.
    void WriteBand(const QImage& band);

    static qint64 FileSize(QSize size, bool paletted);

private:
    QIODevice& out_;
    QSize size_;
    bool paletted_;
    int rowsLeft_;
};

/// An uncompressed baseline TIFF, one strip a band: 8 bits with a palette, or RGB. Bands go from the top down and
/// all but the last have `bandRows` rows. It is written straight through, with no seeking.
class TTiffBandWriter {
public:
    TTiffBandWriter(QIODevice& out, QSize size, const QList<QRgb>& palette, int bandRows);

    void WriteBand(const QImage& band);
    /// Writes the directory; every row must have been written.
    void Finish();

    static qint64 FileSize(QSize size, bool paletted, int bandRows);

private:
    QIODevice& out_;
    QSize size_;
    QList<QRgb> palette_;
    int bandRows_;
    int rowsDone_ = 0;
    qint64 directoryAt_ = 0;
    qint64 written_ = 8;
    std::vector<std::uint32_t> offsets_;
    std::vector<std::uint32_t> counts_;
};
