/*
 * Screens a picked picture by size and content, turns a refusal into user text, and wraps picking
 * and uploading as coroutines. The caller links the steps: pick, check the bytes, then upload only
 * if no refusal key is set.
 */
#include "globals/avatar_picture.h"

#include "app_translations.h"
#include "functions/file_types.h"
#include "globals/app_state.h"
#include "integrations/file_dialogs.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString tooLarge = u"file_too_large"_s;
const QString notImage = u"settings_account_error_avatar_not_image"_s;

} // namespace

// Fills either refusalKey or both other fields, never a mix; a picture of exactly
// kAttachmentMaxBytes still passes.
AvatarPicture checkAvatarPicture(const QByteArray &bytes)
{
    AvatarPicture picture;
    // The backend refuses larger pictures anyway; refusing here spares the upload.
    if (bytes.size() > kAttachmentMaxBytes) {
        picture.refusalKey = tooLarge;
        return picture;
    }
    const std::optional<QString> mime = sniffImageMime(bytes);
    if (!mime) {
        picture.refusalKey = notImage;
        return picture;
    }
    picture.mimeType = *mime;
    picture.fileName = avatarFileNameFor(*mime);
    return picture;
}

QString avatarRefusalText(const QString &refusalKey, bool isGerman)
{
    // Only the size text takes a parameter; other keys are translated as they are.
    if (refusalKey == tooLarge)
        return AppTranslations::t(tooLarge, isGerman, {{u"limit"_s, formatFileSize(kAttachmentMaxBytes)}});
    return AppTranslations::t(refusalKey, isGerman);
}

QCoro::Task<std::optional<PickedAttachment>> pickAvatarPicture()
{
    const QString accept = u"image/*"_s;
    std::optional<PickedAttachment> picked = co_await pickFile(accept);
    co_return picked;
}

// The bytes and picture are taken by value so they live in the coroutine frame across suspension;
// state is a plain pointer this does not keep alive.
QCoro::Task<void> uploadAvatarPicture(AppState *state, QByteArray bytes, AvatarPicture picture)
{
    co_await state->uploadAvatarImage(bytes, picture.fileName, picture.mimeType);
}

} // namespace kirt
