#pragma once

#include <QString>

#include <exception>

/// Base of every exception that the program raises itself. Derive with
/// `struct EGpx : ECorvane { using ECorvane::ECorvane; };`.
class ECorvane : public std::exception {
public:
    explicit ECorvane(const QString& message) : utf8_(message.toUtf8()) {}

    QString Message() const { return QString::fromUtf8(utf8_); }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QByteArray utf8_;
};

/// A file or folder could not be read or written. The message names it.
struct EFileError : ECorvane {
    using ECorvane::ECorvane;
};

/// Outside bytes are cut short, damaged or larger than their limit.
struct EBadData : ECorvane {
    using ECorvane::ECorvane;
};

/// The user cancelled. Unwinds the work and is never shown as an error.
struct ECancelled : ECorvane {
    ECancelled() : ECorvane("Cancelled") {}
};

inline QString MessageOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}
