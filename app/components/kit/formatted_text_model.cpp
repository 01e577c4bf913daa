/*
 * Turns a text in inline Markdown into a list of maps for a QML view to draw, one map per parsed
 * line. The setters and theme changes lead to one rebuild, which raises the build number, drops
 * the old lines and link addresses, fills both again and then announces the change. The HTML of a
 * link holds only the build number and an index, so opening it means looking the address up in the
 * list that the same rebuild filled.
 */
#include "components/kit/formatted_text_model.h"

#include "functions/inline_markdown.h"
#include "globals/theme_tokens.h"
#include "integrations/file_dialogs.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The body style the view scales from.
constexpr double bodyStyleSize = 14;
constexpr double gapFactor = 0.55;
constexpr double codeFactor = 0.94;
constexpr double bodyLineHeight = 1.5;
constexpr double headingLineHeight = 1.3;

} // namespace

double formattedHeadingFactor(int level)
{
    switch (level) {
    case 0: return 1;
    case 1: return 1.45;
    case 2: return 1.28;
    case 3: return 1.14;
    // Every other level lands here, so level 4 and level 6 look alike: with a base size of 14 both
    // give 14.84.
    default: return 1.06;
    }
}

FormattedTextModel::FormattedTextModel(QObject *parent)
    : QObject(parent)
{
    // The accent colour and the text scale are written into the built lines, so a theme change
    // needs a new build and not just a signal.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &FormattedTextModel::_rebuild);
    _rebuild();
}

void FormattedTextModel::setText(const QString &text)
{
    if (_text == text)
        return;
    _text = text;
    _rebuild();
}

void FormattedTextModel::setBaseSize(double size)
{
    // A size of zero or less is ignored and the previous one stays in force.
    if (_baseSize == size || size <= 0)
        return;
    _baseSize = size;
    _rebuild();
}

bool FormattedTextModel::openLink(const QString &href)
{
    // In build 7, "link:7:0" opens the first address, while "link:6:0" is refused because index 0
    // may mean another address by now.
    const QStringList parts = href.split(u':');
    if (parts.size() != 3 || parts[0] != u"link" || parts[1] != QString::number(_build))
        return false;
    bool ok = false;
    const int index = parts[2].toInt(&ok);
    if (!ok || index < 0 || index >= _links.size())
        return false;
    // Only web and mail addresses reach the system; a failure to open shows nothing.
    return openWithDesktop(_links[index]);
}

void FormattedTextModel::_rebuild()
{
    // This comes before the lines are built, because the link runs below write the new number into
    // their targets.
    ++_build;
    _links.clear();
    _lines.clear();
    const ThemeTokens &theme = *ThemeTokens::instance();
    const QString accent = theme.primaryAccent().name(QColor::HexRgb);

    for (const FormattedLine &line : parseFormattedText(_text)) {
        if (line.spans.isEmpty()) {
            // With a base size of 14 a gap is 7.7 high; the text scale is not applied to it.
            _lines << QVariantMap {{u"kind"_s, u"gap"_s}, {u"height"_s, gapFactor * _baseSize}};
            continue;
        }
        const bool heading = line.headingLevel > 0;
        const double size = _baseSize * formattedHeadingFactor(line.headingLevel);
        const double pixels = size * theme.textScale();
        QString html;
        for (const FormattedSpan &span : line.spans) {
            QString style;
            if (span.bold)
                style += u"font-weight:600;"_s;
            if (span.italic)
                style += u"font-style:italic;"_s;
            if (span.code)
                style += u"font-family:monospace;font-size:"_s + QString::number(pixels * codeFactor, 'f', 2) + u"px;"_s;
            if (span.link)
                style += u"color:"_s + accent + u';';
            // Escaping comes before the tags are put around the run, so a "<" in the text shows as
            // a character.
            QString run = span.text.toHtmlEscaped();
            if (span.underline || span.link)
                run = u"<u>"_s + run + u"</u>"_s;
            if (span.strikethrough)
                run = u"<s>"_s + run + u"</s>"_s;
            if (span.link) {
                run = u"<a href=\"link:"_s + QString::number(_build) + u':' + QString::number(_links.size())
                    + u"\" style=\"color:"_s + accent + u";text-decoration:none\">"_s + run + u"</a>"_s;
                // Appended after the target was written: the list's size before this step is the
                // index of this address.
                _links << *span.link;
            }
            html += style.isEmpty() ? run : u"<span style=\""_s + style + u"\">"_s + run + u"</span>"_s;
        }
        QString kind = u"text"_s;
        QString marker;
        // A line with several of these marks gets one kind: bullet wins over number, number over
        // quote.
        if (line.bullet) {
            kind = u"bullet"_s;
            marker = u"•"_s;
        } else if (line.number) {
            kind = u"number"_s;
            marker = *line.number + u'.';
        } else if (line.quote) {
            kind = u"quote"_s;
        }
        _lines << QVariantMap {{u"kind"_s, kind},
                               {u"html"_s, html},
                               {u"scale"_s, size / bodyStyleSize},
                               {u"weight"_s, heading ? 600 : 400},
                               {u"lineHeight"_s, pixels * (heading ? headingLineHeight : bodyLineHeight)},
                               {u"marker"_s, marker},
                               {u"markerScale"_s, _baseSize / bodyStyleSize}};
    }
    emit changed();
}

} // namespace kirt
