#pragma once

#include "models/app_announcement.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// Opens a link of an operators' notice in the browser or the mail program: an address without
// a scheme gets "https://", a mail address "mailto:". Only http, https and mailto addresses are
// opened; anything else, and a desktop that cannot open it, is logged and answers false.
bool openAnnouncementLink(const QString &text);

// What the announcement dialog shows of one announcement, in the UI language.
class AnnouncementDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The announcement as its row: "title", "body", "title_en", "body_en", "image_url",
    // "link_url", "link_label", "link_label_en".
    Q_PROPERTY(QJsonObject announcement READ announcement WRITE setAnnouncement NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY changed)
    Q_PROPERTY(QString linkLabel READ linkLabel NOTIFY changed)
public:
    explicit AnnouncementDialogModel(QObject *parent = nullptr);

    QJsonObject announcement() const { return _row; }
    void setAnnouncement(const QJsonObject &row);

    QString title() const;
    QString body() const;
    QString imageUrl() const { return _announcement.imageUrl.trimmed(); }
    bool hasLink() const { return !_announcement.linkUrl.trimmed().isEmpty(); }
    // The operators' label, or "Learn more" without one.
    QString linkLabel() const;

    // Opens the link and leaves the dialog as it is.
    Q_INVOKABLE bool openLink() const;

    // The row form of an announcement, for the dialog's input.
    static QJsonObject rowOf(const AppAnnouncement &announcement);

signals:
    void changed();

private:
    bool german() const;

    QJsonObject _row;
    AppAnnouncement _announcement;
};

} // namespace kirt
