#pragma once

#include <QImage>
#include <QWidget>

class QScrollArea;

/// The path of a linked file, in whatever case it was stored. Throws when it is not there.
QString ExistingLinkedFile(const QString& link);

/// Shows one photo at a time, with a strip to choose among several photos and sounds. Deletes itself when closed.
class TJpegForm : public QWidget {
    Q_OBJECT
public:
    /// Thumbnail strip, along the bottom.
    static constexpr int StripHeight = 64;
    /// Between two thumbnails of the strip.
    static constexpr int ThumbnailGap = 8;

    explicit TJpegForm(QWidget* parent);

    /// Throws for a missing file; a picture that cannot be read is left out.
    void AddPhoto(const QString& path);
    void AddSound(const QString& path);
    /// Shows or plays the first file added, the window sized to it. Throws when nothing could be added.
    void ShowFirst();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddThumbnail(const QIcon& icon, const QString& path, const QString& hint);
    void ThumbnailClick(const QString& path);
    /// The photo at its own size, or no larger than `room` keeping its shape; the client area takes that size, with
    /// `below` more pixels for the strip.
    void ShowPicture(const QString& path, const QSize& room, int below);
    /// Lays the thumbnails out as squares as high as the strip's client area.
    void PlaceThumbnails();

    QScrollArea* strip_;
    QWidget* thumbnails_;
    QImage photo_;
    /// The photo shown, to be fitted again once the window has its frame.
    QString shown_;
};
