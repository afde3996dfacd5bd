#pragma once
// Text between the core, which speaks 8-bit bytes, and Qt's widgets: every byte is one Latin-1
// character, so bytes reach a widget and come back from it unchanged.

#include <QString>
#include <string>
#include <string_view>

inline QString Latin1Text(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A character beyond Latin-1, which only typing can bring in, becomes '?'.
inline std::string Latin1Bytes(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
