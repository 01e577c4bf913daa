#pragma once

#include <QRegularExpression>
#include <QString>

namespace kirt {

// The patterns of our text rules are written in ECMAScript's dialect: "\s" and "\S" cover the
// Unicode spaces and line terminators, "." stops at every line terminator, "$" without
// multi-line mode matches only at the very end, and "\d" and "\w" are ASCII only. PCRE reads
// "\s" as ASCII unless UCP is on, and UCP would widen "\d" and "\w" as well; its "$" also
// matches before a final line break. This builds the PCRE form that keeps the ECMAScript
// meaning: "\s", "\S", ".", "^" and "$" are spelled out and everything else stays as written.
// With multiLine, "^" and "$" match at every line terminator, as ECMAScript's "m" flag does.
QRegularExpression ecmaRegex(QStringView pattern, bool multiLine = false,
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);

// The text with every unpaired surrogate replaced by U+FFFD. PCRE refuses to match text that
// is not valid UTF-16 at all, where ECMAScript matches lone surrogates as code units; the
// replacement is one code unit for one, so every offset into the text stays valid.
QString ecmaMatchable(const QString &text);

// True for the characters ECMAScript's "\s" matches.
bool isEcmaSpace(char16_t c);
// ECMAScript's trim(): every "\s" character removed from both ends.
QString ecmaTrimmed(QStringView text);

} // namespace kirt
