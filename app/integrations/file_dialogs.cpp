/*
 * Lets the user choose a file to read or a place to write, and hands checked links to the desktop.
 * The accept string or the suggested name is turned into a filter, the current dialogs are
 * awaited, and only then is the file touched. An empty result means that nothing was chosen, while
 * a file that cannot be read or written throws FileAccessError. Dialogs installed through
 * setCurrent take the place of the system's own, which lets callers run without a screen.
 */
#include "integrations/file_dialogs.h"

#include "functions/file_types.h"
#include "integrations/file_access_error.h"
#include "functions/inline_markdown.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>


using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Writes the group in Qt's filter syntax: "JSON" with the extension json gives "JSON (*.json)",
// while png and jpg without a label give "*.png *.jpg".
QString nameFilterOf(const std::optional<FileTypeGroup> &filter)
{
    if (!filter)
        return {};
    QStringList patterns;
    for (const QString &extension : filter->extensions)
        patterns.append(u"*."_s + extension);
    const QString list = patterns.join(u' ');
    return filter->label.isEmpty() ? list : filter->label + u" ("_s + list + u')';
}

// Qt's dialogs: a portal dialog where the desktop offers one, else Qt's own. They need the
// application object of Qt Widgets; without one nothing can be chosen.
class SystemFileDialogs final : public FileDialogs {
public:
    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup> filter) override
    {
        const QString noSuggestedName;
        const std::optional<QString> path = co_await run(QFileDialog::AcceptOpen, noSuggestedName, filter);
        if (!path)
            co_return std::nullopt;
        // The dialog tells no type, so it stays empty and pickFile derives it from the name.
        co_return ChosenFile {*path, QString()};
    }

    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, std::optional<FileTypeGroup> filter) override
    {
        co_return co_await run(QFileDialog::AcceptSave, suggestedName, filter);
    }

private:
    static QCoro::Task<std::optional<QString>> run(
        QFileDialog::AcceptMode mode, QString suggestedName, std::optional<FileTypeGroup> filter)
    {
        // The cast also fails for an application object without widgets. The caller then gets the
        // same answer as for a cancelled dialog.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            qWarning() << "File dialogs need a widgets application object";
            co_return std::nullopt;
        }
        // Guarded because the dialog may be destroyed elsewhere while the coroutine is suspended;
        // each use after the wait checks it again.
        QPointer<QFileDialog> dialog = new QFileDialog;
        // The chosen files are read after the dialog has closed, so closing must not delete it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setAcceptMode(mode);
        dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (const QString nameFilter = nameFilterOf(filter); !nameFilter.isEmpty())
            dialog->setNameFilter(nameFilter);
        if (!suggestedName.isEmpty())
            dialog->selectFile(suggestedName);
        // Returns at once; the event loop keeps running and the result arrives with the finished
        // signal.
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
        std::optional<QString> path;
        if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().constFirst();
        // Deferred because the coroutine can resume from within the dialog's own signal, where
        // deleting it directly would pull the sender away.
        if (dialog)
            dialog->deleteLater();
        co_return path;
    }
};

// Not owned: whoever installs dialogs must set this back to null before they are destroyed.
FileDialogs *installedDialogs = nullptr;


} // namespace

FileDialogs::~FileDialogs() = default;

FileDialogs &FileDialogs::current()
{
    static SystemFileDialogs system;
    return installedDialogs ? *installedDialogs : system;
}

void FileDialogs::setCurrent(FileDialogs *dialogs)
{
    installedDialogs = dialogs;
}

// Removes only the leading dot, so ".tar.gz" becomes "tar.gz". Entries without one, such as MIME
// types, are skipped.
QStringList acceptedExtensions(const QString &accept)
{
    QStringList extensions;
    for (const QString &entry : accept.split(u',')) {
        const QString trimmed = entry.trimmed();
        if (trimmed.size() > 1 && trimmed.startsWith(u'.'))
            extensions.append(trimmed.mid(1));
    }
    return extensions;
}

std::optional<FileTypeGroup> saveFilterFor(const QString &suggestedName)
{
    // The last dot decides: "a.tar.gz" gives the extension "gz" with the label "GZ". A dot at the
    // start or the end leaves no name or no extension, hence no filter.
    const qsizetype dot = suggestedName.lastIndexOf(u'.');
    if (dot <= 0 || dot == suggestedName.size() - 1)
        return std::nullopt;
    const QString extension = suggestedName.mid(dot + 1);
    return FileTypeGroup {extension.toUpper(), {extension}};
}

QCoro::Task<std::optional<PickedAttachment>> pickFile(QString accept)
{
    const QStringList extensions = acceptedExtensions(accept);
    std::optional<FileTypeGroup> filter;
    if (!extensions.isEmpty())
        filter = FileTypeGroup {QString(), extensions};
    const std::optional<ChosenFile> chosen = co_await FileDialogs::current().openFile(filter);
    if (!chosen)
        co_return std::nullopt;
    QFile file(chosen->path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(u"Could not read "_s + chosen->path + u": "_s + file.errorString());
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got and does not report a failure itself, so the error state is
    // checked to avoid passing on a truncated file.
    if (file.error() != QFileDevice::NoError)
        throw FileAccessError(u"Could not read "_s + chosen->path + u": "_s + file.errorString());
    const QString name = fileNameOfPath(chosen->path);
    // A type given by the dialogs takes precedence over the one derived from the name.
    const QString mimeType = chosen->mimeType.isEmpty() ? attachmentMimeFor(name) : chosen->mimeType;
    PickedAttachment picked {name, mimeType, std::move(bytes)};
    co_return picked;
}

QCoro::Task<QString> saveTextFile(QString text, QString suggestedName)
{
    const std::optional<FileTypeGroup> filter = saveFilterFor(suggestedName);
    const std::optional<QString> path = co_await FileDialogs::current().saveFile(suggestedName, filter);
    if (!path)
        co_return QString();
    // Written to a temporary file beside it and moved over the old one, so a failed write
    // never leaves half a file behind.
    QSaveFile file(*path);
    // The steps run in this order and stop at the first failure. Until commit succeeds the old
    // file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw FileAccessError(u"Could not write "_s + *path + u": "_s + file.errorString());
    co_return *path;
}

bool openWithDesktop(const QString &address)
{
    // The check comes before the desktop is involved, and the refused address is not written to
    // the log.
    const std::optional<QUrl> url = openableLinkUrl(address);
    if (!url) {
        qDebug().noquote() << u"Refusing to open a link that is not http, https or mailto"_s;
        return false;
    }
    return QDesktopServices::openUrl(*url);
}

} // namespace kirt
