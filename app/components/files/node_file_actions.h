#pragma once

#include "integrations/file_drop.h"
#include "models/node.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppMessenger;
class AppState;

// Where an action runs: the state it changes and the messenger nearest to the view that started
// it. Both must outlive the call that takes them; the actions guard against either going away
// while they wait.
struct FileActionContext {
    AppState *state = nullptr;
    AppMessenger *messenger = nullptr;
    // The process's state and the app root's messenger.
    static FileActionContext app();
};

// The attach, open and preview actions of file and link items, each telling the user how it
// went through the state's messenger. The messenger and the language are taken before the first
// wait, so the message still shows when the view that started the action is gone.

// Where the preview window of a file item opens. The home page's preview host is the app's one;
// without it no preview shows.
class FilePreviewPresenter {
public:
    virtual ~FilePreviewPresenter();
    // Shows the preview of the node; completes when its window has closed.
    virtual QCoro::Task<void> presentFilePreview(Node node) = 0;

    static FilePreviewPresenter *current();
    static void setCurrent(FilePreviewPresenter *presenter);
    static void clearCurrent(FilePreviewPresenter *presenter);
};

// The snack bar after attaching: its text, the icon and how long it stays.
struct AttachFeedback {
    QString text;
    bool success = false;
    int durationMs = 0;
};

// Attaches the dropped files to the node (in the group when given) one after another: a type
// that is not allowed or a file over 10 MiB is refused without reading it. Then one snack bar
// tells how many were attached and names the rest.
QCoro::Task<void> dropFilesOnNodeWithFeedback(FileActionContext context, QList<DroppedFile> files, QString nodeId,
    std::optional<QString> groupId = std::nullopt);
// The message of a drop: the outcome keys of the files in drop order and the names of the
// files that failed.
AttachFeedback dropFeedback(const QStringList &outcomes, const QStringList &failedNames, bool isGerman);

// Lets the user pick a file and attaches it to the node; a cancelled dialog shows nothing.
QCoro::Task<void> attachFileToNodeWithFeedback(FileActionContext context, QString nodeId);

// Opens a file item: images and PDFs in the preview window, anything else by its signed
// address in the program the desktop has for it. "file_open_failed" when there is no address
// or the desktop could not open it.
QCoro::Task<void> openNodeFile(FileActionContext context, Node node);
// Shows the preview window of the node through the current presenter.
QCoro::Task<void> showFilePreview(Node node);
// The preview window's size in an app window of that size: 90 % of the width, at most 1100,
// and 88 % of the height.
QSizeF filePreviewSize(QSizeF window);

// Opens a link item's address (nodeLinkUrl) in the desktop's browser; nothing for an empty
// address or one that does not parse.
void openNodeLink(FileActionContext context, const Node &node);

// Only addresses of the kind the storage client makes are handed to the desktop or loaded in
// a preview: https, or http to a loopback backend.
bool isOpenableFileAddress(const QUrl &url);

} // namespace kirt
