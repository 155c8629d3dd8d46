#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/date_time.h"
#include "platform/errors.h"

// Texts and times as the handheld keeps them. Its texts are UTF-16 with a zero unit at the end; the program's own
// texts are UTF-16 too, so nothing is lost on the way there and back.

/// A date or time text of a handheld file that does not read.
struct EDeviceText : ECorvane {
    using ECorvane::ECorvane;
};

/// The text and its zero unit: two bytes a unit, lowest first.
QByteArray WidenText(const QString& text);
/// Exactly `fieldBytes` bytes: as many whole units as leave room for the zero unit, then zeros.
QByteArray WidenTextToField(const QString& text, int fieldBytes);
/// The units up to the first zero one, or to the end of the field, at most 255.
QString NarrowText(QByteArrayView field);

/// "dd/mm/yy" and "hh:nn:ss"; the year is 2000 + yy. Throws EDeviceText for an impossible date or time.
TDateTime DeviceTextToDateTime(const QString& date, const QString& time);
struct TDeviceDateText {
    QString Date;
    QString Time;
};
/// Always with "/" and ":", whatever the locale.
TDeviceDateText DateTimeToDeviceText(TDateTime value);

/// The private folder of this run that receives the files fetched from the handheld, with its closing '/'.
QString PcExchangeFolder();

/// Makes a name from the handheld or from the user one plain file name: '/', '\' and control characters become '_'.
/// Gives nothing for an empty name, "." or "..".
std::optional<QString> PlainFileName(const QString& name);
