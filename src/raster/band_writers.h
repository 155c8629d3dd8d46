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

/// An 8-bit palette TIFF, each row a strip of its own packed with PackBits. A picture without a palette is written in
/// the 216 colours of a 6 x 6 x 6 colour cube. Bands go from the top down and all but the last have `bandRows` rows.
/// The strips are written as they come, the directory after them; `Finish` then goes back to the header to say where
/// the directory lies, so `out` must be able to seek.
class TTiffBandWriter {
public:
    TTiffBandWriter(QIODevice& out, QSize size, const QList<QRgb>& palette, int bandRows);

    void WriteBand(const QImage& band);
    /// Writes the directory; every row must have been written.
    void Finish();

    /// The most bytes that the file of a picture of this size can take, however its rows pack.
    static qint64 FileSize(QSize size);

private:
    void WriteRow(QByteArrayView indexes);

    QIODevice& out_;
    QSize size_;
    QList<QRgb> palette_;
    bool inCube_;
    int bandRows_;
    int rowsDone_ = 0;
    qint64 start_ = 0;
    qint64 written_ = 0;
    std::vector<std::uint32_t> offsets_;
    std::vector<std::uint32_t> counts_;
};
