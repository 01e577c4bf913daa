/*
 * Backs a settings card that exports workspaces to a file as JSON, Markdown or CSV. A request
 * passes the busy check in exportFormat and then runs as a coroutine in runExport, which collects
 * the workspaces, builds the text, asks for a place to save it and sets the result message. The
 * card can be destroyed while the coroutine waits, so its members may be touched only after the
 * guard pointer has been checked. Busy flag, message and error flag change together and are
 * announced by one changed signal.
 */
#include "settings_export_card_model.h"

#include "app_translations.h"
#include "functions/export_file.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/file_dialogs.h"
#include "models/workspace.h"
#include "support/clock.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

struct ExportFormat {
    QString key;
    QString title;
    QString description;
    QString icon;
};

const QList<ExportFormat> &exportFormats()
{
    static const QList<ExportFormat> formats {
        {u"json"_s, u"settings_export_json_title"_s, u"settings_export_json_description"_s, u"\ue36a"_s},
        {u"md"_s, u"settings_export_markdown_title"_s, u"settings_export_markdown_description"_s, u"\ue185"_s},
        {u"csv"_s, u"settings_export_csv_title"_s, u"settings_export_csv_description"_s, u"\ue17d"_s},
    };
    return formats;
}

// JSON and CSV use nothing but their input and are built off the interface thread, so that a
// large account does not stop the window; the Markdown reads the text table and is built here.
QFuture<QString> buildOffThread(QString format, QDateTime now, QString scope, QList<ExportWorkspace> workspaces)
{
    // QPromise can't be copied, so the task shares it through a pointer, which also keeps it alive
    // until the pool has run the task.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, format, now, scope, workspaces]() {
        try {
            promise->addResult(format == u"csv"_s ? buildKirtExportCsv(workspaces)
                                                  : buildKirtExportJson(now, scope, workspaces));
        } catch (...) {
            // An exception must not leave a pool thread. Stored in the promise, it is thrown again
            // where runExport awaits the future and ends in its catch block.
            promise->setException(std::current_exception());
        }
        // Needed after a failure too: the awaiting coroutine resumes only once the future is
        // finished.
        promise->finish();
    });
    return future;
}

// Rethrowing is the way to look inside an exception_ptr; the pointer must not be null, which holds
// for current_exception() called within a catch block.
QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"Unknown error"_s;
    }
}

} // namespace

QString exportNameLabel(bool allWorkspaces, const QString &activeWorkspaceName)
{
    if (allWorkspaces)
        return u"account"_s;
    return activeWorkspaceName.isEmpty() ? u"workspace"_s : activeWorkspaceName;
}

SettingsExportCardModel::SettingsExportCardModel(QObject *parent)
    : SettingsExportCardModel(AppState::of(), parent)
{
}

SettingsExportCardModel::SettingsExportCardModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsExportCardModel::changed);
    // Message colour and format texts are computed on reading, so a theme or language change has
    // to be announced like a change of state.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SettingsExportCardModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsExportCardModel::changed);
}

SettingsExportCardModel::~SettingsExportCardModel() = default;

void SettingsExportCardModel::setAllWorkspaces(bool all)
{
    if (all == _allWorkspaces)
        return;
    _allWorkspaces = all;
    emit changed();
}

bool SettingsExportCardModel::scopeShown() const
{
    // runExport asks this as well, so a choice of all workspaces left over from earlier has no
    // effect once fewer than two remain.
    return _state && _state->workspaces().size() >= 2;
}

QColor SettingsExportCardModel::messageColor() const
{
    return _isError ? ThemeTokens::instance()->danger() : ThemeTokens::instance()->primary();
}

QVariantList SettingsExportCardModel::formats() const
{
    const bool german = TextLookup::instance()->isGerman();
    QVariantList rows;
    for (const ExportFormat &format : exportFormats()) {
        // The key stays untranslated because it comes back as the argument of exportFormat.
        rows << QVariantMap {{u"key"_s, format.key}, {u"title"_s, AppTranslations::t(format.title, german)},
            {u"description"_s, AppTranslations::t(format.description, german)}, {u"icon"_s, format.icon}};
    }
    return rows;
}

void SettingsExportCardModel::exportFormat(const QString &format)
{
    if (_busy || !_state)
        return;
    // The coroutine runs at once up to its first wait, so _busy is set before this returns and a
    // second click is turned away. Dropping the returned task does not stop it.
    runExport(format);
}

QCoro::Task<void> SettingsExportCardModel::runExport(QString format)
{
    // Both objects may go away during a wait; these guards live in the coroutine's frame and turn
    // null when that happens.
    const QPointer<SettingsExportCardModel> self(this);
    const QPointer<AppState> state = _state;
    // The language of the start serves every text of this export.
    const bool german = TextLookup::instance()->isGerman();
    _busy = true;
    _isError = false;
    _message = AppTranslations::t(u"settings_export_running"_s, german);
    emit changed();

    QString path;
    try {
        // One moment for the date in the name and the time written into the file.
        const QDateTime now = clockNow();
        // With a single workspace there is no choice: the export covers the active one.
        const bool all = _allWorkspaces && scopeShown();
        const std::optional<Workspace> active = state->activeWorkspace();
        const QString label = exportNameLabel(all, active ? active->name : QString());
        QList<ExportWorkspace> workspaces = co_await state->collectExportWorkspaces(all);
        if (!self || !state)
            co_return;
        QString content;
        if (format == u"md"_s) {
            content = buildKirtExportMarkdown(now, german, workspaces);
        } else {
            const QString scope = all ? u"account"_s : u"workspace"_s;
            QFuture<QString> building = buildOffThread(format, now, scope, std::move(workspaces));
            // From here on the state is no longer used, so checking the card alone is enough.
            content = co_await building;
            if (!self)
                co_return;
        }
        // An unknown key such as "xml" gets the extension "json", which matches buildOffThread,
        // where everything but "csv" is built as JSON.
        const QString extension = format == u"md"_s || format == u"csv"_s ? format : u"json"_s;
        const QString fileName = buildExportFileName(extension, now, label);
        path = co_await saveTextFile(content, fileName);
    } catch (...) {
        // Failures in collecting, building and saving all arrive here, possibly after a wait, so
        // the card is checked before its members are written.
        if (!self)
            co_return;
        // Cleared on failure as well, or exportFormat would refuse every later export.
        _busy = false;
        _isError = true;
        _message = AppTranslations::t(u"settings_export_error"_s, german, {{u"error"_s, failureText(std::current_exception())}});
        emit changed();
        co_return;
    }
    if (!self)
        co_return;
    _busy = false;
    _isError = false;
    // A cancelled save dialog is no failure.
    _message = path.isEmpty() ? AppTranslations::t(u"settings_export_cancelled"_s, german)
                              : AppTranslations::t(u"settings_export_saved_to"_s, german, {{u"path"_s, path}});
    emit changed();
}

} // namespace kirt
