#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>



namespace kirt {

class AppState;
class TitleTokenFormatter;

// Colours the quick-capture markers of a task title while it is edited, as commit will read
// them: the words of the title as it was stay plain text.
class DetailTitleHighlighter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString oldTitle READ oldTitle WRITE setOldTitle NOTIFY oldTitleChanged)

public:
    explicit DetailTitleHighlighter(QObject *parent = nullptr);
    ~DetailTitleHighlighter() override;

    QQuickTextDocument *document() const { return _document; }
    void setDocument(QQuickTextDocument *document);
    bool active() const { return _active; }
    void setActive(bool active);
    QString oldTitle() const { return _oldTitle; }
    void setOldTitle(const QString &title);

    // The state whose projects, open goals and tags the markers are matched against.
    void setState(AppState *state);

signals:
    void documentChanged();
    void activeChanged();
    void oldTitleChanged();

private:
    friend class TitleTokenFormatter;
    void rehighlight();

    QPointer<QQuickTextDocument> _document;
    QPointer<AppState> _state;
    // Owned by the document it colours, which may go first.
    QPointer<QObject> _formatter;
    bool _active = false;
    QString _oldTitle;
};

} // namespace kirt
