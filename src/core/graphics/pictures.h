#pragma once

#include <QImage>

/// Decodes BMP, GIF, JPEG, PCX, PNG or TIFF, known by its contents. Throws EBadData.
QImage DecodePicture(const QByteArray& bytes);
/// Throws EFileError or EBadData, naming the file.
QImage ReadPicture(const QString& path);

/// Reads an icon picture, plain or scrambled. Null when the file is missing; throws as `ReadPicture` does.
QImage LoadGraphicFile(const QString& path);
