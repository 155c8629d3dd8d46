#pragma once

#include <QImage>

#include "platform/errors.h"

/// A picture that declares more pixels than its file can hold, or more than any map has.
struct EPictureTooLarge : EBadData {
    using EBadData::EBadData;
};

/// A picture of a known kind whose header or data is damaged or cut short.
struct EPictureDamaged : EBadData {
    using EBadData::EBadData;
};

/// Decodes BMP, GIF, JPEG, PCX, PNG or TIFF, known by its contents. Throws EBadData for other contents,
/// EPictureTooLarge for a size that its bytes do not justify, EPictureDamaged for one that is damaged.
QImage DecodePicture(const QByteArray& bytes);
/// The checks of `DecodePicture` that need no decoding: throws as it does for a size that its bytes do not justify.
void RequirePlausiblePicture(const QByteArray& bytes);
/// Throws EFileError or EBadData, naming the file.
QImage ReadPicture(const QString& path);

/// Reads an icon picture, plain or scrambled. Null when the file is missing; throws as `ReadPicture` does.
QImage LoadGraphicFile(const QString& path);
