#include "mime_message.h"

#include <QRegularExpression>
#include <QSet>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr qsizetype maxBodyCharacters = 100000;
constexpr qsizetype snippetCharacters = 200;
constexpr int maxLinks = 100;

void ensureGMime()
{
    static const bool initialised = [] {
        g_mime_init();
        return true;
    }();
    Q_UNUSED(initialised);
}

QString fromGChars(char *text)
{
    if (!text)
        return {};
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QByteArray decodedContent(GMimeObject *object)
{
    GMimeStream *out = g_mime_stream_mem_new();
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner)
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, out);
    } else if (GMIME_IS_PART(object)) {
        if (GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(object)))
            g_mime_data_wrapper_write_to_stream(content, out);
    }
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    QByteArray result(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(out);
    return result;
}

QString decodeEntities(QString text)
{
    static const QRegularExpression numeric(u"&#(x[0-9a-fA-F]+|[0-9]+);"_s);
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString value = match.captured(1);
        bool ok = false;
        const uint code = value.startsWith(u'x') ? value.mid(1).toUInt(&ok, 16) : value.toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF)
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(u"&nbsp;"_s, u" "_s);
    out.replace(u"&lt;"_s, u"<"_s);
    out.replace(u"&gt;"_s, u">"_s);
    out.replace(u"&quot;"_s, u"\""_s);
    out.replace(u"&apos;"_s, u"'"_s);
    out.replace(u"&amp;"_s, u"&"_s);
    return out;
}

// HTML reduced to readable text: scripts and styles dropped, line breaks kept at block ends.
QString htmlToText(const QString &html)
{
    static const QRegularExpression hidden(
        u"<(script|style|head)\\b.*?</\\1\\s*>"_s, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression breaks(
        u"<\\s*(br|/p|/div|/li|/tr|/h[1-6])\\b[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(u"<[^>]*>"_s);
    static const QRegularExpression spaces(u"[ \\t\\r\\f]+"_s);
    static const QRegularExpression blankLines(u"\\n\\s*\\n\\s*\\n+"_s);
    QString text = html;
    text.remove(hidden);
    text.replace(breaks, u"\n"_s);
    text.remove(tags);
    text = decodeEntities(text);
    text.replace(spaces, u" "_s);
    text.replace(blankLines, u"\n\n"_s);
    return text.trimmed();
}

bool isWebAddress(const QString &url)
{
    return url.startsWith(u"http://"_s, Qt::CaseInsensitive) || url.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

} // namespace

struct MimeMessage::Data {
    GMimeMessage *message = nullptr;
    struct Leaf {
        QString id;
        GMimeObject *object = nullptr;
        QString mime;
        QString name;
        bool attachment = false;
    };
    QList<Leaf> leaves;
    QString plain;
    QString html;
    bool hasPlain = false;
    bool hasHtml = false;

    ~Data()
    {
        if (message)
            g_object_unref(message);
    }

    void walk(GMimeObject *object, const QString &path)
    {
        if (!object)
            return;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i) {
                const QString child = QString::number(i + 1);
                walk(g_mime_multipart_get_part(multipart, i), path.isEmpty() ? child : path + u'.' + child);
            }
            return;
        }
        Leaf leaf;
        leaf.id = path.isEmpty() ? u"1"_s : path;
        leaf.object = object;
        leaf.mime = fromGChars(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object))).toLower();
        GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
        const bool attachmentDisposition = disposition && g_mime_content_disposition_is_attachment(disposition);
        if (GMIME_IS_PART(object)) {
            if (const char *name = g_mime_part_get_filename(GMIME_PART(object)))
                leaf.name = QString::fromUtf8(name);
        }
        if (GMIME_IS_MESSAGE_PART(object) && leaf.name.isEmpty()) {
            GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            const char *subject = inner ? g_mime_message_get_subject(inner) : nullptr;
            leaf.name = (subject && *subject ? QString::fromUtf8(subject) : u"message"_s) + u".eml"_s;
            leaf.attachment = true;
        }
        leaf.attachment = leaf.attachment || attachmentDisposition || !leaf.name.isEmpty();
        if (!leaf.attachment && GMIME_IS_TEXT_PART(object)) {
            if (leaf.mime == u"text/plain" && !hasPlain) {
                plain = fromGChars(g_mime_text_part_get_text(GMIME_TEXT_PART(object)));
                hasPlain = true;
            } else if (leaf.mime == u"text/html" && !hasHtml) {
                html = fromGChars(g_mime_text_part_get_text(GMIME_TEXT_PART(object)));
                hasHtml = true;
            }
        }
        leaves.append(leaf);
    }
};

MimeMessage::MimeMessage(std::unique_ptr<Data> data) : _data(std::move(data)) { }
MimeMessage::~MimeMessage() = default;
MimeMessage::MimeMessage(MimeMessage &&) noexcept = default;
MimeMessage &MimeMessage::operator=(MimeMessage &&) noexcept = default;

std::optional<MimeMessage> MimeMessage::parse(const QByteArray &raw)
{
    ensureGMime();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!message)
        return std::nullopt;
    auto data = std::make_unique<Data>();
    data->message = message;
    data->walk(g_mime_message_get_mime_part(message), {});
    return MimeMessage(std::move(data));
}

namespace {

InternetAddressMailbox *firstMailbox(InternetAddressList *list)
{
    if (!list)
        return nullptr;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            return INTERNET_ADDRESS_MAILBOX(address);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            if (InternetAddressMailbox *inner = firstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address))))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

QString MimeMessage::senderName() const
{
    InternetAddressMailbox *from = firstMailbox(g_mime_message_get_from(_data->message));
    const char *name = from ? internet_address_get_name(INTERNET_ADDRESS(from)) : nullptr;
    return name ? QString::fromUtf8(name).trimmed() : QString();
}

QString MimeMessage::senderEmail() const
{
    InternetAddressMailbox *from = firstMailbox(g_mime_message_get_from(_data->message));
    const char *address = from ? internet_address_mailbox_get_addr(from) : nullptr;
    return address ? QString::fromUtf8(address).trimmed() : QString();
}

QString MimeMessage::firstRecipient() const
{
    InternetAddressMailbox *to = firstMailbox(g_mime_message_get_to(_data->message));
    const char *address = to ? internet_address_mailbox_get_addr(to) : nullptr;
    return address ? QString::fromUtf8(address).trimmed() : QString();
}

QString MimeMessage::subject() const
{
    const char *subject = g_mime_message_get_subject(_data->message);
    return subject ? QString::fromUtf8(subject).trimmed() : QString();
}

QString MimeMessage::bodyText() const
{
    QString text = _data->hasPlain ? _data->plain : htmlToText(_data->html);
    text.replace(u"\r\n"_s, u"\n"_s);
    if (text.size() > maxBodyCharacters)
        text.truncate(maxBodyCharacters);
    return text.trimmed();
}

QString MimeMessage::snippet() const
{
    return bodyText().simplified().left(snippetCharacters);
}

QList<MailAttachmentInfo> MimeMessage::attachments() const
{
    QList<MailAttachmentInfo> list;
    for (const Data::Leaf &leaf : _data->leaves) {
        if (leaf.attachment)
            list.append({leaf.id, leaf.name, leaf.mime, decodedContent(leaf.object).size()});
    }
    return list;
}

QList<MailLinkInfo> MimeMessage::links() const
{
    QList<MailLinkInfo> list;
    QSet<QString> seen;
    auto add = [&](const QString &url, const QString &text) {
        if (list.size() >= maxLinks || !isWebAddress(url) || seen.contains(url))
            return;
        seen.insert(url);
        // An anchor without text keeps it empty: the app names such links by their host.
        list.append({url, text});
    };
    if (_data->hasHtml) {
        static const QRegularExpression anchor(
            u"<a\\s[^>]*?href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))[^>]*>(.*?)</a\\s*>"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        for (auto it = anchor.globalMatch(_data->html); it.hasNext();) {
            const auto match = it.next();
            const QString url = decodeEntities(match.captured(1) + match.captured(2) + match.captured(3)).trimmed();
            add(url, htmlToText(match.captured(4)).simplified());
        }
        if (!list.isEmpty())
            return list;
    }
    static const QRegularExpression bare(u"https?://[^\\s<>\"')\\]]+"_s, QRegularExpression::CaseInsensitiveOption);
    for (auto it = bare.globalMatch(bodyText()); it.hasNext();) {
        QString url = it.next().captured(0);
        while (!url.isEmpty() && QStringLiteral(".,;:!?").contains(url.back()))
            url.chop(1);
        add(url, url);
    }
    return list;
}

std::optional<QByteArray> MimeMessage::attachmentContent(const QString &id, MailAttachmentInfo *info) const
{
    for (const Data::Leaf &leaf : _data->leaves) {
        if (leaf.id != id)
            continue;
        QByteArray content = decodedContent(leaf.object);
        if (info)
            *info = {leaf.id, leaf.name, leaf.mime, content.size()};
        return content;
    }
    return std::nullopt;
}

} // namespace kirt::backend
