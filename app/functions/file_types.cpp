/*
 * Answers what the app needs to know about an attachment from its name: whether it is allowed, its
 * MIME type, icon and preview, and the name it is stored under. These answers start from the
 * extension, which is looked up in one table of allowed types, so a new type needs only a new row
 * there. Image sniffing stands apart and goes by the leading bytes instead of a name.
 */
#include "functions/file_types.h"

#include "models/email_attachment.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace kirt {

namespace {

// Extensions are kept in lower case and without the dot, the form in which fileExtensionOf returns
// them; a row written otherwise would never match.
struct FileType {
    const char16_t *extension;
    const char16_t *mime;
    int icon;
};

// Icon code points of the line-icon font.
constexpr int kIconImage = 57590;
constexpr int kIconPdf = 58153;
constexpr int kIconDocument = 57548;
constexpr int kIconSpreadsheet = 57725;
constexpr int kIconPresentation = 58542;
constexpr int kIconText = 57733;
constexpr int kIconArchive = 58157;
constexpr int kIconFile = 57645;

// The allowed types, in the order of the picker's filter.
constexpr std::array<FileType, 17> kAllowedTypes {{
    {u"png", u"image/png", kIconImage},
    {u"jpg", u"image/jpeg", kIconImage},
    {u"jpeg", u"image/jpeg", kIconImage},
    {u"webp", u"image/webp", kIconImage},
    {u"gif", u"image/gif", kIconImage},
    {u"pdf", u"application/pdf", kIconPdf},
    {u"doc", u"application/msword", kIconDocument},
    {u"docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document", kIconDocument},
    {u"xls", u"application/vnd.ms-excel", kIconSpreadsheet},
    {u"xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", kIconSpreadsheet},
    {u"ppt", u"application/vnd.ms-powerpoint", kIconPresentation},
    {u"pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation", kIconPresentation},
    {u"txt", u"text/plain", kIconText},
    {u"md", u"text/markdown", kIconText},
    {u"csv", u"text/csv", kIconSpreadsheet},
    {u"json", u"application/json", kIconText},
    {u"zip", u"application/zip", kIconArchive},
}};

constexpr qsizetype kMaxStorageBaseLength = 40;
constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * 1024;

// Returns a pointer into the static table, which callers need not free, or null for a name without
// an allowed extension.
const FileType *typeOf(const QString &fileName)
{
    const QString extension = fileExtensionOf(fileName);
    if (extension.isEmpty())
        return nullptr;
    for (const FileType &type : kAllowedTypes) {
        if (extension == QStringView(type.extension))
            return &type;
    }
    return nullptr;
}

// The icon is the criterion, so any row given the image icon also becomes previewable as an image.
bool isImageType(const FileType *type)
{
    return type && type->icon == kIconImage;
}

// Capitals do not count, so text has to be lower-cased before it is reduced.
bool isStorageCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The text with every run of other characters replaced by the given one, or dropped.
QString reducedToStorageCharacters(const QString &text, std::optional<char16_t> runReplacement)
{
    // With '-' as replacement, "a  b!!" becomes "a-b-". Without one, inRun stays false and the
    // other characters simply vanish: "ab".
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (isStorageCharacter(c.unicode())) {
            out += c;
            inRun = false;
        } else if (!inRun && runReplacement) {
            out += QChar(*runReplacement);
            inRun = true;
        }
    }
    return out;
}

bool startsWith(const QByteArray &bytes, qsizetype offset, QByteArrayView pattern)
{
    // The length is compared first because sliced() must not reach past the end. A literal pattern
    // ends at its first zero byte, so it cannot contain one.
    return bytes.size() >= offset + pattern.size() && QByteArrayView(bytes).sliced(offset, pattern.size()) == pattern;
}

} // namespace

QString fileNameOfPath(const QString &path)
{
    // Without a separator both searches give -1, and the cut at 0 keeps the whole name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString fileExtensionOf(const QString &fileName)
{
    const QString name = fileName.trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers a missing dot (-1), a leading one as in ".profile" (0) and a trailing one as in
    // "name."; "a.tar.gz" gives "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toLower();
}

bool isAllowedAttachment(const QString &fileName)
{
    return typeOf(fileName) != nullptr;
}

QString attachmentAcceptAttribute()
{
    QStringList parts;
    for (const FileType &type : kAllowedTypes)
        parts.append(u'.' + QString::fromUtf16(type.extension));
    return parts.join(u',');
}

QString attachmentMimeFor(const QString &fileName)
{
    const FileType *type = typeOf(fileName);
    return type ? QString::fromUtf16(type->mime) : QStringLiteral("application/octet-stream");
}

bool isPreviewableImage(const QString &fileName)
{
    return isImageType(typeOf(fileName));
}

bool isPreviewablePdf(const QString &fileName)
{
    return fileExtensionOf(fileName) == u"pdf";
}

bool hasFilePreview(const QString &fileName)
{
    return isPreviewableImage(fileName) || isPreviewablePdf(fileName);
}

int attachmentIcon(const QString &fileName)
{
    const FileType *type = typeOf(fileName);
    return type ? type->icon : kIconFile;
}

QString formatFileSize(qint64 bytes)
{
    if (bytes < 0)
        return {};
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMiB)
        return QString::number(qint64(std::round(double(bytes) / kKiB))) + QStringLiteral(" KB");
    // One decimal, halves rounded away from zero like the kilobytes; bytes * 10 / 2^20 is exact.
    const double tenths = std::round(double(bytes) * 10 / kMiB);
    // 1310720 bytes give 12.5 tenths, rounded to 13, and show as "1.3 MB".
    return QString::number(tenths / 10, 'f', 1) + QStringLiteral(" MB");
}

// " Rechnung März.PDF " with the stamp "s1" becomes "rechnung-m-rz-s1.pdf". The stamp goes in
// unchanged.
QString sanitizeStorageFileName(const QString &fileName, const QString &stamp)
{
    const QString name = fileName.trimmed();
    const QString extension = fileExtensionOf(name);
    const QString base = extension.isEmpty() ? name : name.left(name.lastIndexOf(u'.'));

    QString cleaned = reducedToStorageCharacters(base.toLower(), u'-');
    qsizetype from = 0;
    qsizetype to = cleaned.size();
    while (from < to && cleaned[from] == u'-')
        ++from;
    while (to > from && cleaned[to - 1] == u'-')
        --to;
    // The dashes at the ends are dropped before the cut, so leading ones do not use up the 40
    // characters.
    cleaned = cleaned.mid(from, std::min(to - from, kMaxStorageBaseLength));
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("file");

    QString out = cleaned + u'-' + stamp;
    // The extension is outside input too: only its plain letters and digits reach the path,
    // so a name like "x./y" cannot open a folder of its own.
    const QString safeExtension = reducedToStorageCharacters(extension, std::nullopt);
    if (!safeExtension.isEmpty())
        out += u'.' + safeExtension;
    return out;
}

std::optional<QString> sniffImageMime(const QByteArray &bytes)
{
    if (startsWith(bytes, 0, "\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (startsWith(bytes, 0, "\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    // The shared start of both GIF versions, 87a and 89a.
    if (startsWith(bytes, 0, "GIF8"))
        return QStringLiteral("image/gif");
    // RIFF is a container for other formats too, so the form name at offset 8 decides; the four
    // bytes between hold the size and are skipped.
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP"))
        return QStringLiteral("image/webp");
    return std::nullopt;
}

QString avatarFileNameFor(const QString &imageMime)
{
    // The subtype serves as the extension, so "image/jpeg" gives "avatar.jpeg", which the table
    // also allows.
    return QStringLiteral("avatar.") + imageMime.section(u'/', 1);
}

bool canTake(const EmailAttachment &attachment)
{
    // A file of exactly the maximum size is still accepted. Only name and size are checked, not
    // the content.
    return isAllowedAttachment(attachment.name) && attachment.size <= kAttachmentMaxBytes;
}

} // namespace kirt
