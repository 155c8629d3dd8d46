#pragma once

#include <QImage>

#include <memory>
#include <optional>

/// A large PNG decoded band by band, on demand, so that the cost stays near the rows asked for rather than the
/// whole picture. Only pictures of at most 8 bits a sample, without interlacing, are read so; `Open` gives none
/// for the others, which decode whole.
class TPngBands {
public:
    /// Reads the whole stream once to check it and to note where to start again. Throws EPictureDamaged for a cut or
    /// damaged stream, EBadData for other contents.
    static std::optional<TPngBands> Open(const QByteArray& bytes);

    TPngBands(TPngBands&&) noexcept;
    TPngBands& operator=(TPngBands&&) noexcept;
    ~TPngBands();

    QSize Size() const;
    /// Grey and palette pictures come at a byte a pixel with this palette; empty for RGB32.
    const QList<QRgb>& Palette() const;
    /// Copies `rect` into the top-left corner of `target`, of the picture's own format. Safe from several threads.
    void Decode(const QRect& rect, QImage& target) const;

private:
    struct TState;
    explicit TPngBands(std::unique_ptr<TState> state);

    std::unique_ptr<TState> state_;
};
