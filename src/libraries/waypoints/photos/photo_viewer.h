#pragma once

#include <QImage>
#include <QWidget>

class QListWidget;

/// The path of a linked file, in whatever case it was stored. Throws when it is not there.
QString ExistingLinkedFile(const QString& link);

/// Shows one photo at a time, with a strip to choose among several photos and sounds. Deletes itself when closed.
class TJpegForm : public QWidget {
    Q_OBJECT
public:
    explicit TJpegForm(QWidget* parent);

    /// Throws for a missing file; a picture that cannot be read is left out.
    void AddPhoto(const QString& path);
    void AddSound(const QString& path);
    /// Throws when nothing could be added.
    void ShowFirst();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddThumbnail(const QIcon& icon, const QString& path);
    void Pick(const QString& path);

    QListWidget* strip_;
    QImage photo_;
};
