/*
 * Builds one Markdown link from a typed text and address and runs the dialog that asks for them.
 * Both parts are made fit for their brackets before they are joined. The view reaches the same
 * builder through linkFor, which turns "none" into an empty string, and the coroutine reads an
 * empty result back as no link.
 */
#include "markdown_link_dialog.h"

#include "dialog_launch.h"

#include "functions/inline_markdown.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>

#include <memory>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// The address inside "(…)" ends at the first ")" and at a line's end, and blanks would end it
// when the text is read elsewhere: those characters go percent-encoded.
QString encodedTarget(const QString &url)
{
    QString out;
    out.reserve(url.size());
    for (const QChar c : url) {
        // The character goes through UTF-8 first, so a blank outside ASCII becomes several
        // escapes: "a (b)" gives "a%20(b%29", and a no-break space gives "%C2%A0".
        if (c == u')' || c.isSpace())
            out += QString::fromLatin1(QString(c).toUtf8().toPercentEncoding());
        else
            out += c;
    }
    return out;
}

// The text inside "[…]" ends at the first "]", and a link never spans lines.
QString linkText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u']')
            continue;
        out += (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) ? QChar(u' ') : c;
    }
    return out.trimmed();
}

} // namespace

std::optional<QString> markdownLinkFor(const QString &text, const QString &address)
{
    const QString typed = address.trimmed();
    if (typed.isEmpty() || typed == u"https://")
        return std::nullopt;
    const QString url = encodedTarget(normalizeLinkUrl(typed));
    QString shown = linkText(text);
    // A text of only "]" or blanks ends up empty as well. The address then passes through linkText
    // too, since it may hold a "]" itself.
    if (shown.isEmpty())
        shown = linkText(url);
    return u"["_s + shown + u"]("_s + url + u")"_s;
}

QString MarkdownLinkModel::linkFor(const QString &text, const QString &address) const
{
    return markdownLinkFor(text, address).value_or(QString());
}

QString MarkdownLinkModel::fieldsFor(const QString &text, const QString &address) const
{
    const QJsonObject fields {{u"text"_s, text}, {u"url"_s, address}};
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

QCoro::Task<std::optional<QString>> showMarkdownLinkDialog(QQuickItem *context, QString selectedText)
{
    // The item may be destroyed while the coroutine waits, so only this guarded pointer is looked
    // at after co_await.
    const QPointer<QQuickItem> caller(context);
    QVariantMap properties;
    properties.insert(u"linkText"_s, selectedText);
    QObject *dialog = openDialogView(context, u"MarkdownLinkDialog"_s, properties);
    const auto closing = std::make_unique<DialogClosing>(dialog);
    co_await closing->wait();
    std::optional<QString> link;
    const QString answered = closing->result().toString();
    if (caller && !answered.isEmpty())
        link = answered;
    co_return link;
}

} // namespace kirt
