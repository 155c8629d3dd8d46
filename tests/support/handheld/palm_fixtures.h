#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>

// Little-endian fields, one by one, for building the organiser's records and files by hand from their layouts.
namespace PalmFixtures {

inline QByteArray Field(const void* data, std::size_t size) {
    return {static_cast<const char*>(data), static_cast<qsizetype>(size)};
}

inline QByteArray I32(std::int32_t value) {
    return Field(&value, 4);
}

inline QByteArray U16(std::uint16_t value) {
    return Field(&value, 2);
}

inline QByteArray U8(std::uint8_t value) {
    return QByteArray(1, static_cast<char>(value));
}

inline QByteArray F64(double value) {
    return Field(&value, 8);
}

/// Big-endian, as in the organiser's map database.
inline QByteArray BigI32(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    const char bytes[] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                          static_cast<char>(u)};
    return {bytes, 4};
}

inline QByteArray BigU16(std::uint16_t value) {
    const char bytes[] = {static_cast<char>(value >> 8), static_cast<char>(value)};
    return {bytes, 2};
}

}  // namespace PalmFixtures
