#pragma once

#include "integrations/picked_attachment.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// One group of file types a dialog offers; an empty label shows the extensions alone.
struct FileTypeGroup {
    QString label;
    QStringList extensions;

    bool operator==(const FileTypeGroup &) const = default;
};

// A file the open dialog handed back.
struct ChosenFile {
    QString path;
    // Empty when the dialog does not know it.
    QString mimeType;
};

// The desktop's own open and save dialogs. The system's implementation uses Qt's file dialogs,
// which go through the desktop portal where there is one; tests answer through a stand-in.
class FileDialogs {
public:
    virtual ~FileDialogs();
    // None when the user cancels.
    virtual QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup> filter) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, std::optional<FileTypeGroup> filter) = 0;

    // The dialogs in use: the system's unless a test installed its own.
    static FileDialogs &current();
    static void setCurrent(FileDialogs *dialogs);
};

// The extensions of a picker's accept text (".json, .csv"): entries that begin with "." and
// have more after it, without the dot. MIME types give none.
QStringList acceptedExtensions(const QString &accept);
// The group the save dialog offers for a suggested name: its extension, labelled in upper case;
// none for a name without one or one whose only dot comes first.
std::optional<FileTypeGroup> saveFilterFor(const QString &suggestedName);

// Lets the user pick one file and reads it; none when the user cancels. A read error is thrown.
QCoro::Task<std::optional<PickedAttachment>> pickFile(QString accept);
// Lets the user choose where to save the text and writes it there as UTF-8, replacing any file;
// answers the path, or "" when the user cancels. A write error is thrown.
QCoro::Task<QString> saveTextFile(QString text, QString suggestedName);

// Hands a link to the desktop to open, only when it is an http or https address with a host or
// a mailto address. False when it was refused or the desktop could not open it.
bool openWithDesktop(const QString &address);

} // namespace kirt
