/*
 * Builds the rows of the shorthand table from translated texts and keeps the fold state of the
 * section around it. A row name becomes a set of text keys, and its example is cut at the
 * brackets, escaped and joined again as rich text in the theme's accent colour. Nothing is cached:
 * the getters compute on each read, and one changed signal tells views to read again after a new
 * setting, language or theme.
 */
#include "components/kit/capture_syntax_model.h"

#include "app_translations.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <QRegularExpression>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Inclusive: a width of 520 is wide, 519 is not.
constexpr double wideFrom = 520;

// Asks for the language on every call, so a read after a language change gives the new text.
QString lookup(const QString &key) { return AppTranslations::t(key, TextLookup::instance()->isGerman()); }

} // namespace

QStringList captureSyntaxRowNames(bool note, bool textMessages)
{
    QStringList names {u"work_on"_s, u"deadline"_s, u"project"_s, u"tag"_s,
                       u"goal_link"_s, u"stars"_s, u"effort"_s, u"escape"_s};
    names << (note ? u"note"_s : u"goal"_s);
    if (textMessages)
        names << u"sms_help"_s << u"sms_stop"_s;
    return names;
}

QStringList captureSyntaxCodes(const QString &codes) { return codes.split(u" · "_s); }

QList<CaptureExamplePiece> captureExamplePieces(const QString &example)
{
    // "a [b] c" gives "a ", a highlighted "b" and " c". Neither alternative matches at an unclosed
    // "[", so the search steps over it: "x [y" gives "x " and "y". A "]" without an opening
    // bracket stays in the text.
    static const QRegularExpression piece(QStringLiteral("\\[([^\\]]*)\\]|[^\\[]+"));
    QList<CaptureExamplePiece> pieces;
    for (const QRegularExpressionMatch &match : piece.globalMatch(example)) {
        // Asks whether the group took part, not whether it holds text, so "[]" becomes an empty
        // highlighted piece.
        if (match.hasCaptured(1))
            pieces << CaptureExamplePiece {match.captured(1), true};
        else
            pieces << CaptureExamplePiece {match.captured(0), false};
    }
    return pieces;
}

bool captureSyntaxWide(double width) { return width >= wideFrom; }

CaptureSyntaxTableModel::CaptureSyntaxTableModel(QObject *parent)
    : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &CaptureSyntaxTableModel::changed);
    // The accent colour is written into the example's HTML, so a theme change makes the rows stale
    // as well.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &CaptureSyntaxTableModel::changed);
}

void CaptureSyntaxTableModel::_set(bool &field, bool value)
{
    // An unchanged value emits nothing, which spares the views from building the rows again.
    if (field == value)
        return;
    field = value;
    emit changed();
}

void CaptureSyntaxTableModel::setNote(bool note) { _set(_note, note); }
void CaptureSyntaxTableModel::setTextMessages(bool on) { _set(_textMessages, on); }
void CaptureSyntaxTableModel::setCompact(bool compact) { _set(_compact, compact); }

void CaptureSyntaxTableModel::setWidth(double width)
{
    // Any other width emits, even when it does not cross the wide limit, as from 300 to 310.
    if (_width == width)
        return;
    _width = width;
    emit changed();
}

QVariantList CaptureSyntaxTableModel::rows() const
{
    // Written as "#rrggbb", without alpha, for the style attribute below.
    const QString accent = ThemeTokens::instance()->primaryAccent().name(QColor::HexRgb);
    QVariantList rows;
    bool first = true;
    for (const QString &name : captureSyntaxRowNames(_note, _textMessages)) {
        // The name "tag" leads to the keys capture_syntax_tag_code, capture_syntax_tag_label and
        // capture_syntax_tag_example.
        const QString prefix = u"capture_syntax_"_s + name;
        QString example;
        for (const CaptureExamplePiece &piece : captureExamplePieces(lookup(prefix + u"_example"_s))) {
            // Escaping comes first; the other way round the inserted line breaks would be escaped
            // and shown as text.
            const QString text = piece.text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
            example += piece.highlighted ? u"<span style=\"font-weight:600;color:"_s + accent + u"\">"_s + text + u"</span>"_s
                                         : text;
        }
        rows << QVariantMap {{u"name"_s, name},
                             {u"codes"_s, captureSyntaxCodes(lookup(prefix + u"_code"_s))},
                             {u"label"_s, lookup(prefix + u"_label"_s)},
                             {u"example"_s, example},
                             // The narrow layout has no heading row, so its first entry needs no line.
                             {u"lineAbove"_s, wide() || !first}};
        first = false;
    }
    return rows;
}

QStringList CaptureSyntaxTableModel::headings() const
{
    return {lookup(u"capture_syntax_col_code"_s), lookup(u"capture_syntax_col_label"_s), lookup(u"capture_syntax_col_example"_s)};
}

QColor CaptureSyntaxTableModel::chipFill() const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    return theme.alpha(theme.textPrimary(), theme.isDarkMode() ? 0.12 : 0.08);
}

CaptureSyntaxSectionModel::CaptureSyntaxSectionModel(QObject *parent)
    : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &CaptureSyntaxSectionModel::changed);
}

QString CaptureSyntaxSectionModel::toggleText() const
{
    // Names what the next toggle does, not the present state.
    return lookup(_expanded ? u"capture_syntax_hide"_s : u"capture_syntax_show"_s);
}

QString CaptureSyntaxSectionModel::chevron() const
{
    // Both code points lie in the private use area, so they need a font that has glyphs there.
    return QString(QChar(_expanded ? 0xE070 : 0xE06D));
}

void CaptureSyntaxSectionModel::toggle()
{
    _expanded = !_expanded;
    emit changed();
}

} // namespace kirt
