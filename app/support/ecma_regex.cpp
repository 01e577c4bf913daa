/*
 * Translates ECMAScript patterns into PCRE ones in a single pass, and offers text helpers that
 * follow the same dialect. The translator tracks only whether it is inside a character class,
 * because that decides how a space escape, a dot or an anchor is written. Callers whose subject
 * may hold lone surrogates pass it through ecmaMatchable before matching.
 */
#include "support/ecma_regex.h"

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The members of ECMAScript's "\s": white space and line terminators.
const auto kSpaceMembers
    = u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"_s;
// Kept without brackets so that it fits a negated class, a lookbehind and a lookahead alike.
const auto kLineTerminators = u"\\n\\r\\x{2028}\\x{2029}"_s;

bool isHex(QChar c)
{
    return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool isEcmaSpace(char16_t c)
{
    // These cases and the range below must stay equal to kSpaceMembers, or trimming and matching
    // would disagree.
    switch (c) {
    case u'\t':
    case u'\n':
    case 0x0B:
    case u'\f':
    case u'\r':
    case u' ':
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString ecmaMatchable(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A proper pair is stepped over as a whole, so its low half is not mistaken for a lone
        // one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter; // copies the text only when one is found
    }
    return out;
}

QString ecmaTrimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEcmaSpace(text[begin].unicode()))
        ++begin;
    // Stopping at begin keeps the length from going negative: for three blanks both ends are 3 and
    // the result is empty.
    while (end > begin && isEcmaSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QRegularExpression ecmaRegex(QStringView pattern, bool multiLine, QRegularExpression::PatternOptions options)
{
    const QString space = u'[' + kSpaceMembers + u']';
    const QString notSpace = u"[^" + kSpaceMembers + u']';
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            // An escape is consumed as a pair, so an escaped bracket neither opens nor closes a
            // class.
            const QChar next = pattern[++i];
            if (next == u's') {
                // Inside a class only the members are added, since nested brackets would change
                // its meaning.
                out += inClass ? kSpaceMembers : space;
            } else if (next == u'S' && !inClass) {
                out += notSpace;
            } else if (next == u'u' && i + 4 < pattern.size() && isHex(pattern[i + 1]) && isHex(pattern[i + 2])
                && isHex(pattern[i + 3]) && isHex(pattern[i + 4])) {
                out += u"\\x{" + pattern.sliced(i + 1, 4) + u'}';
                i += 4;
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            // Dots and anchors inside a class are copied unchanged.
            out += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
        } else if (c == u'.') {
            out += u"[^" + kLineTerminators + u']';
        } else if (c == u'^') {
            out += multiLine ? u"(?:^|(?<=[" + kLineTerminators + u"]))" : u"^"_s;
        } else if (c == u'$') {
            out += multiLine ? u"(?=[" + kLineTerminators + u"]|\\z)" : u"\\z"_s;
        } else {
            out += c;
        }
    }
    // The option is dropped because the anchors are already spelled out; with it, the plain ^
    // written above would match after line breaks too.
    QRegularExpression re(out, options & ~QRegularExpression::MultilineOption);
    Q_ASSERT_X(re.isValid(), "ecmaRegex", qPrintable(re.errorString()));
    return re;
}

} // namespace kirt
