/*
 * Turns the raw bytes of a mail into sender, subject, text, links and attachments. Parsing counts
 * the part headers, lets GMime build the message, then walks its part tree once to record the
 * leaves with their ids and the first plain and HTML texts. The accessors work from that record:
 * header fields are asked of the GMime message, text and links come from the stored strings, and
 * attachment bytes are decoded on demand. The leaves point into the message without owning it, so
 * both live and end in the same Data.
 */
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
// HTML beyond this is not read: the text shown is far shorter anyway.
constexpr qsizetype maxHtmlCharacters = 1024 * 1024;
// Anchors collected from one mail; links keep the first maxLinks distinct ones of them.
constexpr qsizetype maxAnchors = 10000;
// Part headers in one message: nesting, and with it GMime's recursion, is bounded by them.
constexpr int maxPartHeaders = 256;

void ensureGMime()
{
    // A static local is initialised once, even when several threads arrive together, so GMime is
    // set up a single time per process.
    static const bool initialised = [] {
        g_mime_init();
        return true;
    }();
    Q_UNUSED(initialised);
}

// Takes over a string that GLib allocated and frees it. Strings that GMime merely lends (const
// char *) must not go through here. Null gives an empty string.
QString fromGChars(char *text)
{
    if (!text)
        return {};
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// The content with its transfer encoding undone. An attached message is written out whole, headers
// included; an object that is neither a message nor a plain part, or has no content, gives an
// empty array.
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
    // Copies the bytes, because the array belongs to the stream released on the next line.
    QByteArray result(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(out);
    return result;
}

// Replaces numeric entities in one pass, then a few named ones; other named entities stay as
// written. "&#x41;" is captured as "x41", read as hexadecimal 65 and becomes "A".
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
        // Zero, numbers above the Unicode range and those too large for uint vanish from the text.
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
    // Last on purpose: done earlier, "&amp;lt;" would turn into "&lt;" and then into "<", though
    // it stands for the text "&lt;".
    out.replace(u"&amp;"_s, u"&"_s);
    return out;
}

// The name of a tag from the text inside its angle brackets, lower case, without a leading
// "/" (closing tells whether there was one).
QString tagName(QStringView inside, bool &closing)
{
    qsizetype at = 0;
    while (at < inside.size() && inside.at(at).isSpace())
        ++at;
    closing = at < inside.size() && inside.at(at) == u'/';
    if (closing)
        ++at;
    const qsizetype start = at;
    // Digits belong to the name for the sake of "h1"; the name ends at the first other character,
    // so "br/" gives "br".
    while (at < inside.size() && (inside.at(at).isLetterOrNumber()))
        ++at;
    return inside.mid(start, at - start).toString().toLower();
}

// While reading goes on, an anchor's text is still raw; entities and white space are settled after
// the loop.
struct HtmlReading {
    QString text;
    QList<MailLinkInfo> anchors;
};

// HTML reduced to readable text in one pass over it: scripts, styles and the head dropped,
// line breaks kept at block ends, tags removed, and the anchors' targets with their texts.
// Every position is looked at a bounded number of times, whatever the markup (unclosed tags,
// thousands of scripts or anchors), and the input is cut at maxHtmlCharacters first.
HtmlReading readHtml(QStringView html)
{
    static const QRegularExpression href(
        u"\\shref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"_s, QRegularExpression::CaseInsensitiveOption);
    html = html.left(maxHtmlCharacters);
    HtmlReading reading;
    QString &out = reading.text;
    // Where the open anchor's text begins in out, or -1 when none is open.
    qsizetype anchorStart = -1;
    QString anchorUrl;
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype open = html.indexOf(u'<', at);
        if (open < 0) {
            out += html.mid(at);
            break;
        }
        out += html.mid(at, open - at);
        if (html.mid(open, 4) == u"<!--") {
            // An unclosed comment swallows the rest of the input.
            const qsizetype end = html.indexOf(u"-->", open + 4);
            at = end < 0 ? html.size() : end + 3;
            continue;
        }
        const qsizetype close = html.indexOf(u'>', open + 1);
        if (close < 0) {
            // No tag ends any more: the rest is text.
            out += html.mid(open);
            break;
        }
        bool closing = false;
        const QStringView inside = html.mid(open + 1, close - open - 1);
        const QString name = tagName(inside, closing);
        at = close + 1;
        if (!closing && (name == u"script" || name == u"style" || name == u"head")) {
            // Jumps straight to the closing tag, so a "<" inside a script is not taken for markup.
            // If the closing tag is missing, the rest is dropped.
            const qsizetype end = html.indexOf(QString(u"</"_s + name), at, Qt::CaseInsensitive);
            const qsizetype after = end < 0 ? -1 : html.indexOf(u'>', end);
            at = after < 0 ? html.size() : after + 1;
            continue;
        }
        static const QStringList blockEnds {u"p"_s, u"div"_s, u"li"_s, u"tr"_s, u"h1"_s, u"h2"_s, u"h3"_s, u"h4"_s,
            u"h5"_s, u"h6"_s};
        if ((name == u"br" && !closing) || (closing && blockEnds.contains(name)))
            out += u'\n';
        // An anchor that starts inside another one is ignored until the first is closed.
        if (name == u"a" && !closing && anchorStart < 0 && inside.size() > 1 && inside.at(1).isSpace()) {
            const QRegularExpressionMatch match = href.match(inside);
            if (match.hasMatch()) {
                // One of the three alternatives matched (double quotes, single quotes or bare) and
                // the other captures are empty, so joining them yields the value.
                anchorUrl = match.captured(1) + match.captured(2) + match.captured(3);
                anchorStart = out.size();
            }
        } else if (name == u"a" && closing && anchorStart >= 0) {
            // The anchor's text is what was added to out since it opened, so tags inside it are
            // already gone. Beyond the cap the text still reaches out, only the link is not kept.
            if (reading.anchors.size() < maxAnchors)
                reading.anchors.append({decodeEntities(anchorUrl).trimmed(), out.mid(anchorStart)});
            anchorStart = -1;
        }
    }
    for (MailLinkInfo &anchor : reading.anchors)
        anchor.text = decodeEntities(anchor.text).simplified();
    static const QRegularExpression spaces(u"[ \\t\\r\\f]+"_s);
    static const QRegularExpression blankLines(u"\\n\\s*\\n\\s*\\n+"_s);
    // Decoded after the loop for two reasons: an escaped "&lt;b&gt;" must come out as text and not
    // be read as a tag, and anchorStart is a position in the undecoded out.
    out = decodeEntities(out);
    out.replace(spaces, u" "_s);
    // Three or more line ends, with nothing but white space between, shrink to two; a single blank
    // line stays.
    out.replace(blankLines, u"\n\n"_s);
    out = out.trimmed();
    return reading;
}

QString htmlToText(const QString &html)
{
    return readHtml(html).text;
}

// Keeps targets such as "mailto:" or in-page "#" anchors out of the links.
bool isWebAddress(const QString &url)
{
    return url.startsWith(u"http://"_s, Qt::CaseInsensitive) || url.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

} // namespace

// Owns the GMime message through one reference. Leaf::object is borrowed from that message and
// must not be released or used after it.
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
    // Kept apart from the text itself, since an empty plain part still takes precedence over the
    // HTML.
    bool hasPlain = false;
    bool hasHtml = false;
    bool truncated = false;

    ~Data()
    {
        if (message)
            g_object_unref(message);
    }

    // Visits the part tree depth first and numbers children from 1. A mail holding an alternative
    // (plain, HTML) followed by a PDF yields "1.1", "1.2" and "2"; a mail without multipart yields
    // "1". An attached message is a leaf, so its own parts get no ids here.
    void walk(GMimeObject *object, const QString &path)
    {
        // GMime may have no body part to offer; the mail then has no leaves.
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
        // A forwarded message often comes without a file name, so its subject serves, or "message"
        // when that is empty too.
        if (GMIME_IS_MESSAGE_PART(object) && leaf.name.isEmpty()) {
            GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            const char *subject = inner ? g_mime_message_get_subject(inner) : nullptr;
            leaf.name = (subject && *subject ? QString::fromUtf8(subject) : u"message"_s) + u".eml"_s;
            leaf.attachment = true;
        }
        // A file name alone makes a part an attachment, even when its disposition is inline.
        leaf.attachment = leaf.attachment || attachmentDisposition || !leaf.name.isEmpty();
        if (!leaf.attachment && GMIME_IS_TEXT_PART(object)) {
            // The first part of each kind wins; later text parts are recorded as leaves but do not
            // add to the body.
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

namespace {

// How many part headers the message holds: lines that begin with "Content-Type:".
int partHeaderCount(const QByteArray &raw, int stopAfter)
{
    int count = 0;
    qsizetype at = 0;
    // Stops as soon as the limit is exceeded, so the answer is at most stopAfter + 1. Body lines
    // that begin the same way count too, which can make the number too high but not too low for
    // headers written that way.
    while (at < raw.size() && count <= stopAfter) {
        if (raw.size() - at >= 13 && qstrnicmp(raw.constData() + at, "content-type:", 13) == 0)
            ++count;
        const qsizetype end = raw.indexOf('\n', at);
        if (end < 0)
            break;
        at = end + 1;
    }
    return count;
}

// The header block of a message alone, for one whose body is not to be read.
QByteArray headerBlock(const QByteArray &raw)
{
    // The header ends at the earlier of the two blank line forms. Without either, the whole input
    // counts as header.
    qsizetype end = raw.indexOf("\r\n\r\n");
    const qsizetype bare = raw.indexOf("\n\n");
    if (end < 0 || (bare >= 0 && bare < end))
        end = bare;
    return (end < 0 ? raw : raw.left(end)) + "\r\n\r\n";
}

} // namespace

std::optional<MimeMessage> MimeMessage::parse(const QByteArray &input)
{
    ensureGMime();
    // A message of more parts than any mail needs (nested thousands deep, say) is read for its
    // headers only: GMime builds the nesting recursively.
    const bool tooManyParts = partHeaderCount(input, maxPartHeaders) > maxPartHeaders;
    // Must outlive the parsing below, which reads from it.
    const QByteArray raw = tooManyParts ? headerBlock(input) : input;
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    // The parser holds its own reference to the stream, so this one can go.
    g_object_unref(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!message)
        return std::nullopt;
    auto data = std::make_unique<Data>();
    // From here Data owns the message and releases it on whatever way out is taken.
    data->message = message;
    data->truncated = tooManyParts;
    data->walk(g_mime_message_get_mime_part(message), {});
    return MimeMessage(std::move(data));
}

namespace {

// The first real address in list order, looking inside groups; an empty group passes the turn to
// the next entry. The result is borrowed from the list, and null stands for no address.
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
    // The header may be absent or hold no mailbox; both end in an empty string, as does an address
    // without a display name.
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
    // HTML is converted anew on each call; only the source is stored.
    QString text = _data->hasPlain ? _data->plain : htmlToText(_data->html);
    text.replace(u"\r\n"_s, u"\n"_s);
    // Cut before trimming, so the result can be somewhat shorter than the limit.
    if (text.size() > maxBodyCharacters)
        text.truncate(maxBodyCharacters);
    return text.trimmed();
}

bool MimeMessage::truncated() const
{
    return _data->truncated;
}

QString MimeMessage::snippet() const
{
    return bodyText().simplified().left(snippetCharacters);
}

QList<MailAttachmentInfo> MimeMessage::attachments() const
{
    QList<MailAttachmentInfo> list;
    for (const Data::Leaf &leaf : _data->leaves) {
        // To report the decoded size, the attachment is decoded in full and the bytes are thrown
        // away.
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
        // Compares addresses as written, so two spellings of one address count as two links.
        if (list.size() >= maxLinks || !isWebAddress(url) || seen.contains(url))
            return;
        seen.insert(url);
        // An anchor without text keeps it empty: the app names such links by their host.
        list.append({url, text});
    };
    if (_data->hasHtml) {
        for (const MailLinkInfo &anchor : readHtml(_data->html).anchors)
            add(anchor.url, anchor.text);
        // One web link in the HTML is enough to leave the body text unsearched; HTML with none
        // falls through to it.
        if (!list.isEmpty())
            return list;
    }
    static const QRegularExpression bare(u"https?://[^\\s<>\"')\\]]+"_s, QRegularExpression::CaseInsensitiveOption);
    for (auto it = bare.globalMatch(bodyText()); it.hasNext();) {
        QString url = it.next().captured(0);
        // A full stop or comma after an address usually belongs to the sentence, so trailing
        // punctuation is removed, several marks if need be.
        while (!url.isEmpty() && QStringLiteral(".,;:!?").contains(url.back()))
            url.chop(1);
        add(url, url);
    }
    return list;
}

// Looks the id up among the recorded leaves and decodes on demand. info may be null, and stays
// untouched when the id is unknown.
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
