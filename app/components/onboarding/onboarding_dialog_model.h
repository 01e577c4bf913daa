#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
struct AvatarPicture;

// One block of the day preview's strip: its width in pixels and whether it is free time.
struct DayPreviewBlock {
    double width = 0;
    bool free = false;

    bool operator==(const DayPreviewBlock &) const = default;
};

// The preview's strip of an example working day, shared out over `totalWidth` with `gap`
// between blocks: free time and meetings in turn, in minutes of an eight-hour day.
QList<DayPreviewBlock> dayPreviewBlocks(double totalWidth, double gap);
// The free minutes of the preview's day.
int dayPreviewFreeMinutes();

// The first-run dialog of a new account: a welcome step (name and picture), a calendar step
// and a start step whose choice ends the onboarding. It closes only through that choice.
class OnboardingDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(bool calendarConnected READ calendarConnected NOTIFY changed)
    // Welcome step.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(QString avatarError READ avatarError NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    // Calendar step.
    Q_PROPERTY(QString busyService READ busyService NOTIFY changed)
    Q_PROPERTY(bool serviceTilesEnabled READ serviceTilesEnabled NOTIFY changed)
    // Start step.
    Q_PROPERTY(QString busyChoice READ busyChoice NOTIFY changed)
    Q_PROPERTY(bool choiceTilesEnabled READ choiceTilesEnabled NOTIFY changed)
    Q_PROPERTY(QString startError READ startError NOTIFY changed)
public:
    enum Step { Welcome = 0, Calendar = 1, Start = 2 };
    explicit OnboardingDialogModel(QObject *parent = nullptr);
    explicit OnboardingDialogModel(AppState *state, QObject *parent = nullptr);
    ~OnboardingDialogModel() override;

    int step() const;
    bool calendarConnected() const;
    QString name() const { return _name; }
    void setName(const QString &name);
    bool saving() const { return _saving; }
    bool uploading() const { return _uploading; }
    QString avatarError() const;
    QString avatarUrl() const;
    QString busyService() const { return _busyService; }
    bool serviceTilesEnabled() const { return _busyService.isEmpty(); }
    QString busyChoice() const { return _busyChoice; }
    bool choiceTilesEnabled() const { return _busyChoice.isEmpty(); }
    QString startError() const;

    // Welcome: saves a new name, then moves to the calendar step.
    Q_INVOKABLE void next();
    // Calendar: skip or next moves to the start step; back to welcome. Start: back to calendar.
    Q_INVOKABLE void skip();
    Q_INVOKABLE void back();
    Q_INVOKABLE void startGoogle();
    Q_INVOKABLE void startM365();
    // Lets the user pick a picture and uploads it.
    Q_INVOKABLE void pickAvatar();
    // The picked picture's bytes: checked by size and content, then uploaded.
    void uploadAvatar(const QByteArray &bytes);
    // "demo" or "empty": finishes the onboarding with that choice.
    Q_INVOKABLE void choose(const QString &choice);
    // Picks a file and imports it; a real import finishes with "import".
    Q_INVOKABLE void importFile();

signals:
    void changed();
    void nameChanged();
    // The onboarding is complete; the dialog closes.
    void done();

private:
    void moveTo(Step step);
    QCoro::Task<void> saveNameAndMoveOn(std::optional<QString> name);
    QCoro::Task<void> startService(QString service);
    QCoro::Task<void> pickAndUpload();
    QCoro::Task<void> upload(QByteArray bytes, AvatarPicture picture);
    QCoro::Task<void> finish(QString choice);
    QCoro::Task<void> runImport();

    QPointer<AppState> _state;
    std::optional<Step> _step;
    QString _name;
    bool _saving = false;
    bool _uploading = false;
    std::optional<QString> _avatarErrorKey;
    std::optional<QString> _avatarErrorText;
    QString _busyService;
    QString _busyChoice;
    std::optional<QString> _startErrorKey;
};

} // namespace kirt
