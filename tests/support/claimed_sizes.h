#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

/// A ZIP archive of a few bytes whose members claim any size below 4 GB: each holds an empty deflate stream, as a
/// bomb's central directory may say what its streams would unpack to. Nothing in it can be unpacked whole.
QByteArray ArchiveClaiming(const std::vector<std::pair<QString, quint32>>& members);
