#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kirt {

struct EmailAttachment;

// The small rules every file passes through on its way into the app (file items, note images,
// mail attachments, avatars): its extension, whether its type may be attached, its MIME type,
// preview and icon, its size as text, the name it is stored under, and what image its bytes
// really hold.

// The largest file the app accepts: 10 MiB; one byte more is refused.
inline constexpr qint64 kAttachmentMaxBytes = 10485760;

// The name of a file without its folders; "/" and "\\" both separate folders, whatever system
// the path comes from.
QString fileNameOfPath(const QString &path);
// The extension in lower case without the dot, or "" (".env" and "notes." have none).
QString fileExtensionOf(const QString &fileName);
// The extension is one of the types that may be attached.
bool isAllowedAttachment(const QString &fileName);
// The file picker's filter: ".png,.jpg,…" in the order of the allowed types.
QString attachmentAcceptAttribute();
// The MIME type for the extension; "application/octet-stream" for any other. For files that
// bring no MIME type of their own.
QString attachmentMimeFor(const QString &fileName);

bool isPreviewableImage(const QString &fileName);
bool isPreviewablePdf(const QString &fileName);
bool hasFilePreview(const QString &fileName);

// The code point of the file's glyph in the UI's line-icon font.
int attachmentIcon(const QString &fileName);

// "512 B", "2 KB", "1.0 MB"; "" for a negative size.
QString formatFileSize(qint64 bytes);

// The storage name of an upload: the base lower-cased and reduced to a-z, 0-9 and single "-"
// (at most 40 characters, "file" when nothing is left), "-", the upload's stamp and the
// extension. No path separator or other character outside that set survives.
QString sanitizeStorageFileName(const QString &fileName, const QString &stamp);

// The image type the bytes really hold ("image/jpeg", "image/png", "image/gif" or
// "image/webp"), whatever the file is called; none for anything else.
std::optional<QString> sniffImageMime(const QByteArray &bytes);
// The storage name of an avatar of that image type: "avatar.png" for "image/png".
QString avatarFileNameFor(const QString &imageMime);

// A mail attachment may be taken over into the app: an allowed type within the size limit.
bool canTake(const EmailAttachment &attachment);

} // namespace kirt
