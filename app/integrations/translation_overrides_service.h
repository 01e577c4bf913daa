#pragma once

#include "models/text_override.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;
class DeviceStore;

// Carries the operators' replacements of built-in texts into the text lookup, so that any
// text can change per key and language without a new build. An override is shown only while
// it keeps the placeholders of the built-in text it replaces; every loaded row is kept and
// listed, shown or not. The rows are kept on the device for the next start.
class TranslationOverridesService : public QObject {
    Q_OBJECT
public:
    // The process's one service, on the process's backend client.
    static TranslationOverridesService &instance();
    // client defaults to the process's backend client.
    explicit TranslationOverridesService(BackendClient *client = nullptr, QObject *parent = nullptr);

    // Installs the rows kept on the device at once, then refreshes them from the backend in
    // the background.
    void start(DeviceStore &store);
    // Loads every row from the backend and installs them; a failure is logged and the loaded
    // rows stay.
    QCoro::Task<void> refresh();

    // Every loaded row, installed or not, in load order.
    QList<TextOverride> rows() const { return _rows; }
    // The first loaded row of that key and language.
    std::optional<TextOverride> find(const QString &key, const QString &lang) const;

    // Stores text as the override of key and language (administrators only, the backend
    // decides) and installs the new set. Text equal to the built-in text removes the override
    // instead. A backend failure is thrown and nothing changes here.
    QCoro::Task<void> save(QString key, QString lang, QString text);
    // Deletes the override of key and language and installs the rest. A backend failure is
    // thrown and nothing changes here.
    QCoro::Task<void> remove(QString key, QString lang);
    // Deletes the overrides that equal their built-in text; answers how many went. A row that
    // cannot be deleted is logged and not counted.
    QCoro::Task<int> removeRedundant();

    // Asks every view to look its texts up again.
    void requestRebuild();
    // Rises on every install and every rebuild request.
    int revision() const { return _revision; }
    // The in-place text editor of the admin console is on; kept for this run only.
    bool editMode() const { return _editMode; }
    void setEditMode(bool on);

    // The rows of a backend answer or a kept copy: the objects of a list, others skipped.
    static QList<TextOverride> parse(const QJsonValue &value);

    // The device store key of the kept rows.
    static const QString cacheKey;

signals:
    void revisionChanged(int revision);
    void editModeChanged(bool on);

private:
    BackendClient &client() const;
    void apply(QList<TextOverride> rows, bool persist);
    QList<TextOverride> without(const QString &key, const QString &lang) const;

    QPointer<BackendClient> _client;
    QPointer<DeviceStore> _store;
    QList<TextOverride> _rows;
    int _revision = 0;
    // Counts the writes this service made, so a table read begun before one is read again.
    int _writes = 0;
    bool _editMode = false;
};

} // namespace kirt
