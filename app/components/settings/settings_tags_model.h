#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// "1 item" for exactly one item, "{count} items" otherwise, 0 included.
QString tagUsageText(int count, bool german);
// The delete question's body: no item, one item, or the count of items that lose the tag.
QString tagDeleteBody(int count, bool german);

// The tags page: the input of the next tag (its name is the field's, its icon kept here), one row
// per tag of the active workspace in the state's order with its glyph and usage, the inline
// rename with its name-taken message, the icon changes and the delete question.
class SettingsTagsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Each: id, name, glyph, usage, count.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString newTagIcon READ newTagIcon NOTIFY newTagIconChanged)
    Q_PROPERTY(QString newTagGlyph READ newTagGlyph NOTIFY newTagIconChanged)
    // "" or "delete".
    Q_PROPERTY(QString dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString deleteBody READ deleteBody NOTIFY dialogChanged)

public:
    static inline const QString defaultIcon = QStringLiteral("hash");

    explicit SettingsTagsModel(QObject *parent = nullptr);

    QString title() const { return _title; }
    const QVariantList &rows() const { return _rows; }
    bool empty() const { return _rows.isEmpty(); }
    QString newTagIcon() const { return _newTagIcon; }
    QString newTagGlyph() const;
    QString dialog() const { return _dialog; }
    QString deleteTitle() const;
    QString deleteBody() const;

    // Makes a tag of the typed name and the chosen icon; a blank name does nothing. Once made
    // (or found under that name) the input is emptied and the icon is the hash sign again.
    Q_INVOKABLE void create(const QString &name);
    Q_INVOKABLE void pickNewIcon();
    Q_INVOKABLE void changeIcon(const QString &tagId);
    // A name another tag has (or a blank one) is refused with a message; the tag keeps its name.
    Q_INVOKABLE void rename(const QString &tagId, const QString &name);
    Q_INVOKABLE void openDelete(const QString &tagId);
    Q_INVOKABLE void closeDialog();
    Q_INVOKABLE void confirmDelete();

signals:
    void changed();
    void dialogChanged();
    void newTagIconChanged();
    // The creation went through: the page empties its field.
    void inputCleared();

private:
    void refresh();
    bool german() const;
    QCoro::Task<void> createNow(QString name);
    QCoro::Task<void> pickNewIconNow();
    QCoro::Task<void> changeIconNow(QString tagId);
    QCoro::Task<void> renameNow(QString tagId, QString name);

    QPointer<AppState> _state;
    QString _title;
    QVariantList _rows;
    QString _newTagIcon = defaultIcon;
    QString _dialog;
    QString _dialogId;
    QString _dialogName;
    int _dialogCount = 0;
};

} // namespace kirt
