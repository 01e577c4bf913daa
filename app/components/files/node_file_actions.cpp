/*
 * Carries out the attach, open and preview actions on file and link items. An attach ends in an
 * outcome key, which becomes text, icon and duration in an AttachFeedback and then a snack bar.
 * The coroutines that report copy the language, the colours and a guarded messenger pointer before
 * they wait on the state, which may be gone afterwards. Opening a file item branches by name: a
 * previewable one goes to the registered presenter, another has its address fetched and checked
 * before the desktop receives it.
 */
#include "node_file_actions.h"

#include "app_translations.h"
#include "functions/file_types.h"
#include "functions/node_link.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "integrations/picked_attachment.h"

#include <QCoroTask>
#include <QDebug>
#include <QDesktopServices>
#include <QHostAddress>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// How long a snack bar stays, in milliseconds. Both ways of attaching share the success time; a
// failed drop, whose text may list several file names, stays a second longer than a failed pick.
constexpr int successMs = 2000;
constexpr int dropFailureMs = 6000;
constexpr int pickFailureMs = 5000;
constexpr double previewWidthShare = 0.9;
constexpr double previewMaxWidth = 1100;
constexpr double previewHeightShare = 0.88;

// These strings are both the outcomes the code compares and the translation keys it looks up, so a
// changed spelling has to match the state's answers and the translations too.
const QString fileAttached = u"file_attached"_s;
const QString fileTypeNotAllowed = u"file_type_not_allowed"_s;
const QString fileTooLarge = u"file_too_large"_s;
const QString fileUploadFailed = u"file_upload_failed"_s;
const QString fileOpenFailed = u"file_open_failed"_s;

// Not owned here; the presenter's destructor resets it so that it does not dangle.
FilePreviewPresenter *currentPresenter = nullptr;

QString limitText()
{
    return formatFileSize(kAttachmentMaxBytes);
}

// The text of one attach outcome; only "file_too_large" has a placeholder.
QString outcomeText(const QString &key, bool isGerman)
{
    if (key == fileTooLarge)
        return AppTranslations::t(key, isGerman, {{u"limit"_s, limitText()}});
    return AppTranslations::t(key, isGerman);
}

void showFeedback(QPointer<AppMessenger> messenger, const AttachFeedback &feedback, const QColor &background)
{
    if (!messenger)
        return;
    const QString icon = KirtIcons::tagIcon(feedback.success ? u"circle_check"_s : u"triangle_alert"_s);
    messenger->showSnackBar(feedback.text, background, icon, feedback.durationMs);
}

// One dropped file: refused by its type or size without reading it, else read and attached.
QCoro::Task<QString> attachDropped(QPointer<AppState> state, DroppedFile file, QString nodeId, std::optional<QString> groupId)
{
    // The type is checked before the size, so an oversized file of a refused type reports its
    // type.
    if (!isAllowedAttachment(file.name))
        co_return fileTypeNotAllowed;
    // A file of exactly the limit passes: 10485760 bytes go on to the read, 10485761 are refused.
    if (file.size > kAttachmentMaxBytes)
        co_return fileTooLarge;
    try {
        PickedAttachment picked = co_await file.read();
        // The state can be destroyed while the file is being read; without this check the next
        // call would go through a null pointer.
        if (!state)
            co_return fileUploadFailed;
        QString answer = co_await state->attachPickedFileToNode(nodeId, std::move(picked), groupId);
        if (answer.isEmpty())
            co_return fileUploadFailed;
        co_return answer;
    } catch (const std::exception &error) {
        // Exceptions end here and turn into the common failure below. If one escaped, the caller's
        // loop would stop and the remaining files would not be tried.
        qDebug().noquote() << u"dropFilesOnNodeWithFeedback: "_s + QString::fromUtf8(error.what());
    } catch (...) {
        qDebug().noquote() << u"dropFilesOnNodeWithFeedback: attaching failed"_s;
    }
    co_return fileUploadFailed;
}

} // namespace

FilePreviewPresenter::~FilePreviewPresenter()
{
    clearCurrent(this);
}

FilePreviewPresenter *FilePreviewPresenter::current()
{
    return currentPresenter;
}

void FilePreviewPresenter::setCurrent(FilePreviewPresenter *presenter)
{
    currentPresenter = presenter;
}

void FilePreviewPresenter::clearCurrent(FilePreviewPresenter *presenter)
{
    // Clears only its own registration: when a second presenter has registered since, destroying
    // the first leaves the second in place.
    if (currentPresenter == presenter)
        currentPresenter = nullptr;
}

FileActionContext FileActionContext::app()
{
    return {AppState::of(), &AppMessenger::instance()};
}

AttachFeedback dropFeedback(const QStringList &outcomes, const QStringList &failedNames, bool isGerman)
{
    // Expects one outcome per file. A single file gets the text of its own outcome; with more, two
    // of three attached gives the partial text with count 2, total 3 and the failed names. An
    // empty list would count as all attached (0 equals 0), so the caller returns before that.
    const auto attached = std::count(outcomes.cbegin(), outcomes.cend(), fileAttached);
    const bool allAttached = attached == outcomes.size();
    AttachFeedback feedback;
    feedback.success = allAttached;
    feedback.durationMs = allAttached ? successMs : dropFailureMs;
    if (outcomes.size() == 1)
        feedback.text = outcomeText(outcomes.first(), isGerman);
    else if (allAttached)
        feedback.text = AppTranslations::t(u"files_attached_n"_s, isGerman, {{u"count"_s, qint64(attached)}});
    else
        feedback.text = AppTranslations::t(u"files_attached_partial"_s, isGerman,
            {{u"count"_s, qint64(attached)}, {u"total"_s, qint64(outcomes.size())},
                {u"names"_s, failedNames.join(u", "_s)}, {u"limit"_s, limitText()}});
    return feedback;
}

QCoro::Task<void> dropFilesOnNodeWithFeedback(FileActionContext context, QList<DroppedFile> files, QString nodeId, std::optional<QString> groupId)
{
    AppState *state = context.state;
    if (files.isEmpty() || !state)
        co_return;
    const QPointer<AppState> guard(state);
    const bool isGerman = state->isGerman();
    const QPointer<AppMessenger> messenger(context.messenger);
    const QColor success = state->successColor();
    const QColor warning = state->warningColor();

    QStringList outcomes;
    QStringList failedNames;
    // Strictly one after another: each upload adds a node, and their order is the drop's.
    for (const DroppedFile &file : files) {
        // The reference stays valid across the wait because the coroutine holds its own copy of
        // the list in its frame.
        const QString outcome = co_await attachDropped(guard, file, nodeId, groupId);
        outcomes << outcome;
        if (outcome != fileAttached)
            failedNames << file.name;
    }
    const AttachFeedback feedback = dropFeedback(outcomes, failedNames, isGerman);
    showFeedback(messenger, feedback, feedback.success ? success : warning);
}

QCoro::Task<void> attachFileToNodeWithFeedback(FileActionContext context, QString nodeId)
{
    AppState *state = context.state;
    if (!state)
        co_return;
    const bool isGerman = state->isGerman();
    const QPointer<AppMessenger> messenger(context.messenger);
    const QColor success = state->successColor();
    const QColor warning = state->warningColor();
    const std::optional<QString> key = co_await state->attachFileToNode(nodeId);
    if (!key)
        co_return;
    AttachFeedback feedback;
    feedback.text = outcomeText(*key, isGerman);
    feedback.success = *key == fileAttached;
    feedback.durationMs = feedback.success ? successMs : pickFailureMs;
    showFeedback(messenger, feedback, feedback.success ? success : warning);
}

QCoro::Task<void> openNodeFile(FileActionContext context, Node node)
{
    AppState *state = context.state;
    if (!state)
        co_return;
    const QString fileName = node.fileName.value_or(QString()).trimmed();
    // The title stands in for a missing or blank file name: two spaces are trimmed to nothing, and
    // the title then decides about the preview.
    const QString name = fileName.isEmpty() ? node.title : fileName;
    if (hasFilePreview(name)) {
        co_await showFilePreview(std::move(node));
        co_return;
    }
    const bool isGerman = state->isGerman();
    const QPointer<AppMessenger> messenger(context.messenger);
    const QColor danger = state->dangerColor();
    const std::optional<QUrl> address = co_await state->fileUrlForNode(node);
    // The captured references point into the coroutine's frame, which outlives the calls of this
    // lambda.
    const auto failed = [&] {
        if (messenger)
            messenger->showSnackBar(AppTranslations::t(fileOpenFailed, isGerman), danger);
    };
    if (!address || address->isEmpty()) {
        failed();
        co_return;
    }
    // An address that exists but is of a refused kind is logged and dropped before it reaches the
    // desktop, and no snack bar shows.
    if (!address->isValid() || !isOpenableFileAddress(*address)) {
        qDebug().noquote() << u"openNodeFile: refusing an address the storage client did not make"_s;
        co_return;
    }
    if (!QDesktopServices::openUrl(*address))
        failed();
}

QCoro::Task<void> showFilePreview(Node node)
{
    FilePreviewPresenter *presenter = FilePreviewPresenter::current();
    if (!presenter)
        co_return;
    co_await presenter->presentFilePreview(std::move(node));
}

QSizeF filePreviewSize(QSizeF window)
{
    // Only the width is capped: a window 1600 wide would give 1440 and gets 1100, while the height
    // follows the window without a limit.
    return {std::min(previewWidthShare * window.width(), previewMaxWidth), previewHeightShare * window.height()};
}

void openNodeLink(FileActionContext context, const Node &node)
{
    const QString address = nodeLinkUrl(node);
    if (address.isEmpty())
        return;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return;
    AppState *state = context.state;
    const bool isGerman = state ? state->isGerman() : false;
    const QPointer<AppMessenger> messenger(context.messenger);
    const QColor danger = state ? state->dangerColor() : QColor();
    QString failure;
    // A refused opening and a thrown exception have separate messages; the text stays empty when
    // the desktop took the address.
    try {
        if (!QDesktopServices::openUrl(url))
            failure = u"link_could_not_open"_s;
    } catch (...) {
        failure = u"link_open_error"_s;
    }
    if (!failure.isEmpty() && messenger)
        messenger->showSnackBar(AppTranslations::t(failure, isGerman), danger);
}

bool isOpenableFileAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    if (url.host().compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

} // namespace kirt
