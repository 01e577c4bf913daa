#pragma once

#include "integrations/picked_attachment.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// A picked profile picture, checked before anything is sent. The backend takes pictures of four
// image types up to the app's file limit; the type is read from the bytes, never from the name.
// Every screen that sets the picture (the first-run dialog, the account settings) goes this way.
struct AvatarPicture {
    // "image/png" and the like; empty for a refused picture.
    QString mimeType;
    // The name it is stored under: "avatar.png" for a PNG.
    QString fileName;
    // "file_too_large" or "settings_account_error_avatar_not_image"; none for one that may go.
    std::optional<QString> refusalKey;
};

AvatarPicture checkAvatarPicture(const QByteArray &bytes);
// The user text of a refusal; the size refusal names the limit.
QString avatarRefusalText(const QString &refusalKey, bool isGerman);
// Lets the user pick one picture in the desktop's open dialog; none when cancelled. A read error
// is thrown.
QCoro::Task<std::optional<PickedAttachment>> pickAvatarPicture();
// Uploads a picture that passed the check as the user's avatar; failures are thrown.
QCoro::Task<void> uploadAvatarPicture(AppState *state, QByteArray bytes, AvatarPicture picture);

} // namespace kirt
