#pragma once

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

using TScanTarget = std::variant<std::int16_t*, std::int32_t*, std::uint32_t*, std::int64_t*, double*, QByteArray*>;

/// Reads values out of `input` and gives how many it stored; it stops at the first thing that does not fit. A directive
/// is %[*][width]type, where '*' reads without storing:
///   h, d, i, u  integers of 16, 32, 64 and unsigned 32 bits    x  hexadecimal    p  decimal, or hexadecimal behind '$'
///   e, f, g     a real number                                  m  money, stored in ten-thousandths
///   s, [set]    a word, or a run of the set's characters       c, [set]c  characters, blanks included
/// Throws ECorvane when the targets run out.
int ScanFormatted(std::string_view input, std::string_view format, std::initializer_list<TScanTarget> targets);
