/*
 * Backs a mail detail pane: it finds the message with the chosen id in the application state
 * whenever a value is read, derives texts, colours and rows from it, and turns it into a task or a
 * note on request. What it holds itself is the id, the picked links and attachments, the mode, the
 * estimate, the folder and the busy flags. One general changed signal tells views to read again,
 * whether a setter, the theme, the texts or the state caused it. Creation runs in coroutines that
 * may outlive the model, so they check for it after waiting.
 */
#include "email_detail_model.h"

#include "mail_window_rules.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "functions/date_utils.h"
#include "functions/file_types.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/email_attachment.h"
#include "models/email_link.h"
#include "models/email_message.h"
#include "models/node.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QString linkIcon = QString(QChar(0xe102));  // link
const QString checkIcon = QString(QChar(0xe07c)); // check-circle
const QString noteIcon = QString(QChar(0xe303));  // sticky-note
const QString createGlyph = QString(QChar(0xe081)); // circle-plus
const QString taskIcon = QString(QChar(0xe16a));  // square-check-big

constexpr int snackBarMs = 3000;

// Pairs a length in minutes with its translation key. The table below feeds the menu, the label
// and the check in setEstimate(), so a new length needs an entry there and nothing else.
struct EstimateChoice {
    int minutes;
    const char16_t *key;
};
constexpr EstimateChoice estimateChoices[] = {
    {15, u"duration_15min"}, {30, u"duration_30min"}, {60, u"duration_1h"}, {90, u"duration_90min"}};

bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

} // namespace

// The state may be null. The model then reports no message, and colours and folders use fixed
// fallbacks.
EmailDetailModel::EmailDetailModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &EmailDetailModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &EmailDetailModel::changed);
    if (_state)
        connect(_state, &AppState::changed, this, &EmailDetailModel::changed);
}

void EmailDetailModel::setMessageId(const QString &id)
{
    if (id == _messageId)
        return;
    _messageId = id;
    // A new message starts with nothing picked; mode, estimate and folder stay.
    _pickedLinks.clear();
    _pickedAttachments.clear();
    // Must follow the assignment of _messageId, because the message is looked up through it.
    _askForExtras();
    emit messageIdChanged();
    emit changed();
}

// Returns a copy of the first message with the id, so a caller can keep it across a wait while the
// state's list changes. Empty without a state, without an id or when the list has no such message.
std::optional<EmailMessage> EmailDetailModel::message() const
{
    if (!_state || _messageId.isEmpty())
        return std::nullopt;
    for (const EmailMessage &message : state().mailState().messages) {
        if (message.id == _messageId)
            return message;
    }
    return std::nullopt;
}

// Requests attachments and links if either list is still absent. An empty list counts as present,
// so a mail without attachments is not asked for again on that account.
void EmailDetailModel::_askForExtras()
{
    const std::optional<EmailMessage> shown = message();
    if (!shown || shown->id.isEmpty() || (shown->attachments && shown->links))
        return;
    // After the current frame, and only while this pane still shows.
    const QString id = shown->id;
    // The id is captured by value: if another message is chosen before the timer fires, the
    // request still goes to the one it was queued for.
    QTimer::singleShot(0, this, [this, id] {
        if (!_state)
            return;
        // The request is started before changed() goes out, so that views reading loadingExtras()
        // in response can already see it running. The result needs no handling here, hence the
        // empty callback.
        QCoro::connect(state().ensureMailExtras(id), this, [] {});
        emit changed();
    });
}

QString EmailDetailModel::subject() const
{
    const auto shown = message();
    return shown ? shown->subject : QString();
}

bool EmailDetailModel::starred() const
{
    const auto shown = message();
    return shown && shown->isStarred;
}

QString EmailDetailModel::avatarLetter() const
{
    const auto shown = message();
    return shown ? senderAvatarLetter(shown->senderName) : QString();
}

QColor EmailDetailModel::avatarColor() const
{
    const auto shown = message();
    return hexToAccentColor(shown ? std::optional<QString>(shown->accountColor) : std::nullopt);
}

QString EmailDetailModel::senderLine() const
{
    const auto shown = message();
    if (!shown)
        return QString();
    // Without an address the name stands alone, so no empty angle brackets appear.
    if (shown->senderEmail.isEmpty())
        return shown->senderName;
    return shown->senderName + u" <"_s + shown->senderEmail + u'>';
}

QString EmailDetailModel::toLine() const
{
    const auto shown = message();
    if (!shown)
        return QString();
    return AppTranslations::t(u"email_detail_to"_s, isGerman()) + u' ' + shown->recipient + u" \u2022 "_s
        + formatEmailDate(shown->receivedAt, isGerman(), Clock::current().now());
}

QString EmailDetailModel::body() const
{
    const auto shown = message();
    if (!shown)
        return QString();
    // The snippet stands in only while the body is absent; a body that is present but empty is
    // shown as empty.
    return shown->bodyText.value_or(shown->snippet);
}

bool EmailDetailModel::linked() const
{
    const auto shown = message();
    // A recorded node id is enough, even if the node cannot be found; openLinked() returns false
    // in that case.
    return shown && shown->relatedNodeId;
}

bool EmailDetailModel::linkedIsNote() const
{
    const auto shown = message();
    if (!shown || !shown->relatedNodeId)
        return false;
    const Node *node = state().findNodeById(*shown->relatedNodeId);
    // A node that cannot be found counts as not a note, so the linked texts, icon and colour fall
    // back to the task variant.
    return node && node->isNote();
}

QColor EmailDetailModel::accentColor() const
{
    if (!_state)
        return ThemeTokens::instance()->primary();
    return mailAccentColor(state().appearance().isGrayscale(), ThemeTokens::instance()->isDarkMode(), state().primaryColor());
}

QColor EmailDetailModel::noteColor() const
{
    return _state ? state().noteColor() : ThemeTokens::instance()->primary();
}

QVariantList EmailDetailModel::estimateEntries() const
{
    QVariantList entries;
    for (const EstimateChoice &choice : estimateChoices) {
        entries.append(QVariantMap {{u"value"_s, choice.minutes},
            {u"label"_s, AppTranslations::t(QString::fromUtf16(choice.key), isGerman())},
            {u"current"_s, choice.minutes == _estimate}});
    }
    return entries;
}

QString EmailDetailModel::estimateLabel() const
{
    // An estimate that matches no table entry gives an empty label.
    for (const EstimateChoice &choice : estimateChoices) {
        if (choice.minutes == _estimate)
            return AppTranslations::t(QString::fromUtf16(choice.key), isGerman());
    }
    return QString();
}

QStringList EmailDetailModel::folders() const
{
    // Without a state one fixed name is offered, so the menu is not empty.
    if (!_state)
        return {u"General Notes"_s};
    return state().listedNoteFolders();
}

// Resolves the stored folder against the folders that exist now. With "Trips" stored and only
// "General Notes" and "Work" listed, it gives "General Notes". The stored name is left alone, so
// "Trips" is shown again should it return to the list. With an empty list the stored name is
// returned unchecked.
QString EmailDetailModel::shownFolder() const
{
    const QStringList names = folders();
    if (names.contains(_folder) || names.isEmpty())
        return _folder;
    return names.first();
}

bool EmailDetailModel::loadingExtras() const
{
    return _state && !_messageId.isEmpty() && state().isLoadingMailExtras(_messageId);
}

QVariantList EmailDetailModel::linkRows() const
{
    QVariantList rows;
    const auto shown = message();
    // Links not yet loaded and a mail without links both give an empty list; loadingExtras() is
    // the separate sign of a load in progress.
    if (!shown || !shown->links)
        return rows;
    for (const EmailLink &link : *shown->links) {
        // The url is the key that toggleLink() expects back, so rows with the same url are
        // selected together. The host appears as detail only if the link has visible text of its
        // own.
        rows.append(QVariantMap {{u"key"_s, link.url}, {u"label"_s, link.label()},
            {u"detail"_s, link.text.trimmed().isEmpty() ? QString() : link.host()}, {u"icon"_s, linkIcon},
            {u"enabled"_s, true}, {u"selected"_s, _pickedLinks.contains(link.url)}});
    }
    return rows;
}

QVariantList EmailDetailModel::attachmentRows() const
{
    QVariantList rows;
    const auto shown = message();
    if (!shown || !shown->attachments)
        return rows;
    for (const EmailAttachment &attachment : *shown->attachments) {
        const bool enabled = canTake(attachment);
        // A row counts as selected only while it can be taken, the same condition
        // pickedAttachments() applies, so the view and the created item agree.
        rows.append(QVariantMap {{u"key"_s, attachment.id}, {u"label"_s, attachment.name},
            {u"detail"_s, attachmentPickDetail(attachment, isGerman())},
            {u"icon"_s, QString(QChar(attachmentIcon(attachment.name)))}, {u"enabled"_s, enabled},
            {u"selected"_s, enabled && _pickedAttachments.contains(attachment.id)}});
    }
    return rows;
}

QVariantList EmailDetailModel::modeEntries() const
{
    const QColor muted = ThemeTokens::instance()->textMuted();
    // Only the active mode carries its own colour, the other one is muted. The mode values are the
    // strings setMode() accepts.
    return {
        QVariantMap {{u"mode"_s, u"task"_s}, {u"label"_s, AppTranslations::t(u"facet_task"_s, isGerman())},
            {u"icon"_s, taskIcon}, {u"iconColor"_s, noteMode() ? muted : accentColor()}, {u"active"_s, !noteMode()}},
        QVariantMap {{u"mode"_s, u"note"_s}, {u"label"_s, AppTranslations::t(u"facet_note"_s, isGerman())},
            {u"icon"_s, noteIcon}, {u"iconColor"_s, noteMode() ? noteColor() : muted}, {u"active"_s, noteMode()}},
    };
}

QString EmailDetailModel::menuCaption() const
{
    // One menu serves both modes: folders for a note, estimates for a task.
    return AppTranslations::t(noteMode() ? u"email_detail_folder"_s : u"email_detail_est"_s, isGerman());
}

QVariantList EmailDetailModel::folderEntries() const
{
    QVariantList entries;
    // Entries are compared with the resolved folder rather than the stored one, so an entry is
    // still marked after the stored folder has gone.
    const QString shown = shownFolder();
    for (const QString &name : folders())
        entries.append(QVariantMap {{u"value"_s, name}, {u"label"_s, name}, {u"current"_s, name == shown}});
    return entries;
}

QString EmailDetailModel::createLabel() const
{
    return AppTranslations::t(noteMode() ? u"email_detail_create_note"_s : u"email_detail_create_task_canvas"_s, isGerman());
}

QColor EmailDetailModel::createColor() const
{
    return noteMode() ? noteColor() : accentColor();
}

QString EmailDetailModel::createIcon() const
{
    return creating() ? QString() : createGlyph;
}

QString EmailDetailModel::linkedTitle() const
{
    return AppTranslations::t(linkedIsNote() ? u"email_detail_note_linked"_s : u"email_detail_task_linked_canvas"_s, isGerman());
}

QString EmailDetailModel::linkedLine() const
{
    return AppTranslations::t(
        linkedIsNote() ? u"email_detail_email_already_note"_s : u"email_detail_email_already_active_task"_s, isGerman());
}

QString EmailDetailModel::linkedButton() const
{
    return AppTranslations::t(linkedIsNote() ? u"email_detail_open_note"_s : u"email_detail_open_canvas"_s, isGerman());
}

QColor EmailDetailModel::linkedColor() const
{
    if (linkedIsNote())
        return noteColor();
    return _state ? state().successColor() : ThemeTokens::instance()->success();
}

QString EmailDetailModel::linkedIcon() const
{
    return linkedIsNote() ? noteIcon : checkIcon;
}

void EmailDetailModel::setMode(const QString &mode)
{
    // Unknown modes are ignored, which keeps _mode at one of the two values create() chooses
    // between.
    if ((mode != u"task"_s && mode != u"note"_s) || mode == _mode)
        return;
    _mode = mode;
    emit changed();
}

void EmailDetailModel::setEstimate(int minutes)
{
    // Only lengths from the table are accepted: 30 is stored, 45 changes nothing and sends no
    // signal.
    for (const EstimateChoice &choice : estimateChoices) {
        if (choice.minutes == minutes && minutes != _estimate) {
            _estimate = minutes;
            emit changed();
        }
    }
}

// The name is not checked against the existing folders here; shownFolder() does that on each read.
void EmailDetailModel::setFolder(const QString &folder)
{
    if (folder == _folder)
        return;
    _folder = folder;
    emit changed();
}

// Picks are kept by url, so picking twice has the same effect as once. The signal goes out in
// either case.
void EmailDetailModel::toggleLink(const QString &url, bool picked)
{
    if (picked)
        _pickedLinks.insert(url);
    else
        _pickedLinks.remove(url);
    emit changed();
}

void EmailDetailModel::toggleAttachment(const QString &attachmentId, bool picked)
{
    const auto shown = message();
    // Only picking is checked, so a pick can be removed at any time. Before the attachments are
    // loaded there is nothing to check against, and the pick is stored; pickedAttachments()
    // filters again before use.
    if (picked && shown && shown->attachments) {
        // A file that cannot be taken is never picked, whatever the view sends.
        for (const EmailAttachment &attachment : *shown->attachments) {
            if (attachment.id == attachmentId && !canTake(attachment))
                return;
        }
    }
    if (picked)
        _pickedAttachments.insert(attachmentId);
    else
        _pickedAttachments.remove(attachmentId);
    emit changed();
}

void EmailDetailModel::toggleStar()
{
    if (!hasMessage())
        return;
    QCoro::connect(state().toggleEmailStarred(_messageId), this, [] {});
}

// Starts the creation that fits the mode. Task and note have separate busy flags, so a running
// task does not block a note started after switching modes. The returned title is not needed here,
// as the coroutines show their own message.
void EmailDetailModel::create()
{
    if (!hasMessage())
        return;
    if (_mode == u"note"_s) {
        if (!_creatingNote)
            QCoro::connect(createNoteFromEmail(), this, [](const std::optional<QString> &) {});
    } else if (!_creatingTask) {
        QCoro::connect(createTaskFromEmail(), this, [](const std::optional<QString> &) {});
    }
}

// Returns whether a node was selected; false means no message, no link or a node that no longer
// exists.
bool EmailDetailModel::openLinked()
{
    const auto shown = message();
    if (!shown || !shown->relatedNodeId)
        return false;
    const Node *node = state().findNodeById(*shown->relatedNodeId);
    if (!node)
        return false;
    // A copy is passed on, so the argument does not depend on the state's own object while
    // selectNode() runs.
    const Node found = *node;
    state().selectNode(found);
    return true;
}

// Walks the message's own list, so the result keeps its order rather than the order of picking,
// and ids that belong to no attachment drop out. An absent list gives an empty result.
QList<EmailAttachment> EmailDetailModel::pickedAttachments(const EmailMessage &shown) const
{
    QList<EmailAttachment> picked;
    for (const EmailAttachment &attachment : shown.attachments.value_or(QList<EmailAttachment>())) {
        if (_pickedAttachments.contains(attachment.id) && canTake(attachment))
            picked.append(attachment);
    }
    return picked;
}

QList<EmailLink> EmailDetailModel::pickedLinks(const EmailMessage &shown) const
{
    QList<EmailLink> picked;
    // Two links with the same url are both returned once that url is picked.
    for (const EmailLink &link : shown.links.value_or(QList<EmailLink>())) {
        if (_pickedLinks.contains(link.url))
            picked.append(link);
    }
    return picked;
}

// Gives the new task's title, or nothing if there is no message, a task is already being created,
// the conversion fails or the model is gone by the time it ends.
QCoro::Task<std::optional<QString>> EmailDetailModel::createTaskFromEmail()
{
    const std::optional<EmailMessage> shown = message();
    if (!shown || _creatingTask)
        co_return std::nullopt;
    // Picks and estimate are collected before the wait, so choosing another message or changing
    // the picks meanwhile does not alter the task being created.
    const QList<EmailAttachment> attachments = pickedAttachments(*shown);
    const QList<EmailLink> links = pickedLinks(*shown);
    const std::optional<qint64> estimate = _estimate;
    // Set before the first suspension, so a second call made during the wait returns at the check
    // above.
    _creatingTask = true;
    emit changed();
    // Destroying the model does not stop the coroutine. The guard lives in the coroutine's frame
    // and turns null once the object is deleted.
    QPointer<EmailDetailModel> self(this);
    std::optional<QString> title;
    // The exception ends here so that the code below runs on failure too; otherwise _creatingTask
    // would stay set and block further tasks.
    try {
        const EmailMessage source = *shown;
        const Node task = co_await state().convertEmailToTask(source, attachments, estimate, links);
        title = task.title;
    } catch (...) {
        // The application state has reported the failure already.
    }
    // From here on members are used again, which is valid only while the model exists. The task
    // may have been created even though nothing is returned.
    if (!self)
        co_return std::nullopt;
    _creatingTask = false;
    emit changed();
    // A missing title means the conversion threw, so the success message is left out.
    if (title) {
        const QString text = AppTranslations::t(u"email_detail_task_added_canvas"_s, isGerman(), {{u"title"_s, *title}});
        AppMessenger::instance().showSnackBar(text, state().successColor(), checkIcon, snackBarMs);
    }
    co_return title;
}

// Runs the same steps as createTaskFromEmail(), with its own busy flag and a folder in place of
// the estimate.
QCoro::Task<std::optional<QString>> EmailDetailModel::createNoteFromEmail()
{
    const std::optional<EmailMessage> shown = message();
    if (!shown || _creatingNote)
        co_return std::nullopt;
    const QList<EmailAttachment> attachments = pickedAttachments(*shown);
    const QList<EmailLink> links = pickedLinks(*shown);
    // The folder the menu shows: a chosen folder that has been deleted meanwhile is never used.
    const QString folder = shownFolder();
    // The folder is already fixed in a local at this point, so a change in the menu during the
    // wait affects only the next note.
    _creatingNote = true;
    emit changed();
    QPointer<EmailDetailModel> self(this);
    std::optional<QString> title;
    try {
        const EmailMessage source = *shown;
        const Node note = co_await state().convertEmailToNote(source, attachments, folder, links);
        title = note.title;
    } catch (...) {
        // The application state has reported the failure already.
    }
    // Checked before the flag is cleared, since both the flag and the signal belong to the model.
    if (!self)
        co_return std::nullopt;
    _creatingNote = false;
    emit changed();
    if (title) {
        const QString text = AppTranslations::t(u"email_detail_note_added"_s, isGerman(), {{u"title"_s, *title}});
        AppMessenger::instance().showSnackBar(text, state().noteColor(), checkIcon, snackBarMs);
    }
    co_return title;
}

} // namespace kirt
