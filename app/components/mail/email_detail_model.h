#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include "models/email_message.h"

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// The inbox's detail pane: one message's header and body, and either the panel that turns it
// into a task or a note (with the picked links and attachments) or the panel of the node it
// was turned into. The picks start empty for every message; the mode, the estimate and the
// folder carry over from one message to the next.
class EmailDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY messageIdChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    Q_PROPERTY(bool starred READ starred NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(QColor avatarColor READ avatarColor NOTIFY changed)
    Q_PROPERTY(QString senderLine READ senderLine NOTIFY changed)
    Q_PROPERTY(QString toLine READ toLine NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    Q_PROPERTY(bool linkedIsNote READ linkedIsNote NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QColor noteColor READ noteColor NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(int estimate READ estimate NOTIFY changed)
    Q_PROPERTY(QVariantList estimateEntries READ estimateEntries NOTIFY changed)
    Q_PROPERTY(QString estimateLabel READ estimateLabel NOTIFY changed)
    Q_PROPERTY(QString shownFolder READ shownFolder NOTIFY changed)
    Q_PROPERTY(QStringList folders READ folders NOTIFY changed)
    Q_PROPERTY(bool loadingExtras READ loadingExtras NOTIFY changed)
    Q_PROPERTY(QVariantList linkRows READ linkRows NOTIFY changed)
    Q_PROPERTY(QVariantList attachmentRows READ attachmentRows NOTIFY changed)
    Q_PROPERTY(bool creatingTask READ creatingTask NOTIFY changed)
    Q_PROPERTY(bool creatingNote READ creatingNote NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QVariantList modeEntries READ modeEntries NOTIFY changed)
    Q_PROPERTY(QString menuCaption READ menuCaption NOTIFY changed)
    Q_PROPERTY(bool noteMode READ noteMode NOTIFY changed)
    Q_PROPERTY(QVariantList folderEntries READ folderEntries NOTIFY changed)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY changed)
    Q_PROPERTY(QColor createColor READ createColor NOTIFY changed)
    Q_PROPERTY(QString createIcon READ createIcon NOTIFY changed)
    Q_PROPERTY(QString linkedTitle READ linkedTitle NOTIFY changed)
    Q_PROPERTY(QString linkedLine READ linkedLine NOTIFY changed)
    Q_PROPERTY(QString linkedButton READ linkedButton NOTIFY changed)
    Q_PROPERTY(QColor linkedColor READ linkedColor NOTIFY changed)
    Q_PROPERTY(QString linkedIcon READ linkedIcon NOTIFY changed)

public:
    explicit EmailDetailModel(QObject *parent = nullptr);

    QString messageId() const { return _messageId; }
    void setMessageId(const QString &id);

    bool hasMessage() const { return message().has_value(); }
    QString subject() const;
    bool starred() const;
    QString avatarLetter() const;
    QColor avatarColor() const;
    QString senderLine() const;
    QString toLine() const;
    // The body text, or the snippet while the body has not been loaded.
    QString body() const;
    bool linked() const;
    bool linkedIsNote() const;
    QColor accentColor() const;
    QColor noteColor() const;
    QString mode() const { return _mode; }
    int estimate() const { return _estimate; }
    QVariantList estimateEntries() const;
    QString estimateLabel() const;
    // The folder menu's value: the chosen folder while the list holds it, else the first one.
    QString shownFolder() const;
    QStringList folders() const;
    bool loadingExtras() const;
    QVariantList linkRows() const;
    QVariantList attachmentRows() const;
    bool creatingTask() const { return _creatingTask; }
    bool creatingNote() const { return _creatingNote; }
    // The create button of the current mode is busy.
    bool creating() const { return _mode == QStringLiteral("note") ? _creatingNote : _creatingTask; }

    // The two pills of the mode switch: {mode, label, icon, iconColor, active}.
    QVariantList modeEntries() const;
    QString menuCaption() const;
    bool noteMode() const { return _mode == QStringLiteral("note"); }
    QVariantList folderEntries() const;
    QString createLabel() const;
    QColor createColor() const;
    // No symbol while the spinner stands in its place.
    QString createIcon() const;
    QString linkedTitle() const;
    QString linkedLine() const;
    QString linkedButton() const;
    QColor linkedColor() const;
    QString linkedIcon() const;

    Q_INVOKABLE void setMode(const QString &mode);
    Q_INVOKABLE void setEstimate(int minutes);
    Q_INVOKABLE void setFolder(const QString &folder);
    Q_INVOKABLE void toggleLink(const QString &url, bool picked);
    Q_INVOKABLE void toggleAttachment(const QString &attachmentId, bool picked);
    Q_INVOKABLE void toggleStar();
    // Makes a task or a note of the message, as the mode says; nothing while that one runs.
    Q_INVOKABLE void create();
    // Selects the linked node on the board; false (and nothing selected) when it is gone.
    Q_INVOKABLE bool openLinked();

    QSet<QString> pickedLinks() const { return _pickedLinks; }
    QSet<QString> pickedAttachments() const { return _pickedAttachments; }
    // The conversions as the create button runs them; each finishes with the new node's title,
    // or none when the pane went away or the conversion failed.
    QCoro::Task<std::optional<QString>> createTaskFromEmail();
    QCoro::Task<std::optional<QString>> createNoteFromEmail();

signals:
    void messageIdChanged();
    void changed();

private:
    AppState &state() const { return *_state; }
    std::optional<EmailMessage> message() const;
    void _askForExtras();
    // The picked attachments that may still be taken, and the picked links, of the shown mail.
    QList<EmailAttachment> pickedAttachments(const EmailMessage &shown) const;
    QList<EmailLink> pickedLinks(const EmailMessage &shown) const;

    QPointer<AppState> _state;
    QString _messageId;
    QString _mode = QStringLiteral("task");
    int _estimate = 30;
    QString _folder = QStringLiteral("General Notes");
    QSet<QString> _pickedLinks;
    QSet<QString> _pickedAttachments;
    bool _creatingTask = false;
    bool _creatingNote = false;
};

} // namespace kirt
