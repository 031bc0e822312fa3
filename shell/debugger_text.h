#pragma once
// Numbers as the debugger's views show them: upper-case hex without a prefix.
#include <QString>

#include <cstdint>

inline QString HexText(uint32_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}
