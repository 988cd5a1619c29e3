#pragma once
// Between the program's code-page texts and the toolkit's strings.

#include <QString>

#include "runtime/value.h"
#include "services/text/text_codec.h"

namespace kit {

inline QString to_qstring(const rt::Text& text) {
  const std::string utf8 = platform::text::from_code_page(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline rt::Text from_qstring(const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  return platform::text::to_code_page(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// "\r\n" is a line break in stored and typed texts.
inline QString with_line_breaks(QString s) {
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

}  // namespace kit
