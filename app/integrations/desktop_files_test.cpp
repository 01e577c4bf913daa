// The desktop adapters: drops routed to the view under the pointer, the dialogs' filters and
// files read and written, the zone name and the carried roots.

#include "integrations/file_dialogs.h"
#include "integrations/file_drop.h"
#include "integrations/root_certificates.h"
#include "integrations/system_time_zone.h"
#include "integrations/window_file_drops.h"
#include "testing/run_task.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QQuickWindow>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::runTask;

namespace kirt {
namespace {

// The desktop's dialogs, answered by the test.
class StandInDialogs final : public FileDialogs {
public:
    // Empty before the first call and also after a call without a filter, so a test that expects
    // no filter proves something only once a dialog has been asked.
    std::optional<FileTypeGroup> lastFilter;
    QString lastSuggestion;
    // Both answers start out empty, which the code under test sees as a cancelled dialog.
    std::optional<ChosenFile> openAnswer;
    std::optional<QString> saveAnswer;

    // Installs itself in a process-wide pointer, and the destructor sets that pointer to null
    // rather than to what was there before. Keep one instance alive at a time: the end of a second
    // one would also uninstall the first.
    StandInDialogs() { setCurrent(this); }
    ~StandInDialogs() override { setCurrent(nullptr); }

    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup> filter) override
    {
        lastFilter = filter;
        co_return openAnswer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, std::optional<FileTypeGroup> filter) override
    {
        lastFilter = filter;
        lastSuggestion = suggestedName;
        co_return saveAnswer;
    }
};

// Creates the file or replaces its contents and returns its full path. The bytes are flushed when
// the local QFile is destroyed on return, so callers can read the file at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

struct FilterCase {
    const char *accept;
    // An empty list stands for a call that must pass no filter at all.
    QStringList extensions;
};

TEST(FileDialogs, PickOffersTheDottedEntriesAsOneUnlabelledGroup)
{
    // The first entry splits at the commas and is trimmed to ".json", ".csv" and "txt"; the last
    // has no leading dot and is dropped. MIME types drop out for the same reason, and a lone "."
    // because nothing follows its dot.
    const FilterCase cases[] = {
        {" .json , .csv ,txt", {u"json"_s, u"csv"_s}},
        {"image/png,image/jpeg", {}},
        {".", {}},
        {".png,.jpg,.jpeg,.webp,.gif", {u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"gif"_s}},
    };
    StandInDialogs dialogs;
    for (const FilterCase &c : cases) {
        runTask(pickFile(QString::fromUtf8(c.accept)));
        // Without usable extensions the filter must be absent, not a group with an empty list.
        if (c.extensions.isEmpty())
            EXPECT_FALSE(dialogs.lastFilter) << c.accept;
        else
            EXPECT_EQ(dialogs.lastFilter, (FileTypeGroup {QString(), c.extensions})) << c.accept;
    }
}

TEST(FileDialogs, PickReadsTheChosenFileWithItsTypeFromTheName)
{
    QTemporaryDir dir;
    StandInDialogs dialogs;
    EXPECT_FALSE(runTask(pickFile(u".csv"_s))); // cancelled

    // The empty type in the answer makes pickFile derive text/csv from the file name.
    dialogs.openAnswer = ChosenFile {writeFile(dir, u"tasks.csv"_s, "a,b\n"), QString()};
    const std::optional<PickedAttachment> picked = runTask(pickFile(u".csv"_s));
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, (PickedAttachment {u"tasks.csv"_s, u"text/csv"_s, "a,b\n"}));

    // This path was never created, so opening it fails. That has to throw, because an empty result
    // already means that the user cancelled.
    dialogs.openAnswer = ChosenFile {dir.filePath(u"gone.csv"_s), QString()};
    EXPECT_ANY_THROW(runTask(pickFile(u".csv"_s)));
}

TEST(FileDialogs, SaveOffersTheSuggestedExtensionAndWritesUtf8)
{
    QTemporaryDir dir;
    StandInDialogs dialogs;
    EXPECT_EQ(runTask(saveTextFile(u"x"_s, u"kirt-export-2026-12-14.json"_s)), QString()); // cancelled
    EXPECT_EQ(dialogs.lastFilter, (FileTypeGroup {u"JSON"_s, {u"json"_s}}));
    EXPECT_EQ(dialogs.lastSuggestion, u"kirt-export-2026-12-14.json"_s);
    // The last dot is at index 0 in ".hidden", missing in "noextension" and the final character of
    // "trailing."; none of them leaves an extension to filter by. The JSON filter recorded above
    // must be overwritten with none.
    for (const QString &name : {u".hidden"_s, u"noextension"_s, u"trailing."_s}) {
        runTask(saveTextFile(u"x"_s, name));
        EXPECT_FALSE(dialogs.lastFilter) << name.toStdString();
    }

    // The old contents are longer than the new text, so a write that did not replace the whole
    // file would leave a tail and fail the comparison below.
    const QString path = writeFile(dir, u"export.md"_s, "an older, longer file that is replaced");
    dialogs.saveAnswer = path;
    EXPECT_EQ(runTask(saveTextFile(u"# Übersicht\n"_s, u"export.md"_s)), path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), u"# Übersicht\n"_s.toUtf8()); // no byte-order mark

    // The parent folder does not exist, so the file cannot be opened for writing and the save
    // throws instead of returning an empty path.
    dialogs.saveAnswer = dir.filePath(u"missing-folder/export.md"_s);
    EXPECT_ANY_THROW(runTask(saveTextFile(u"x"_s, u"export.md"_s)));
}

TEST(DesktopLinks, OnlyWebAndMailAddressesAreHandedToTheDesktop)
{
    // Each of these is turned down before the desktop is asked, so the test starts no outside
    // program.
    for (const QString &refused : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"smb://host/share"_s, u""_s})
        EXPECT_FALSE(openWithDesktop(refused)) << refused.toStdString();
}

// A window with two drop zones, one inside the other, and a plain area.
class FileDrops : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the inner zone before the outer one that contains
    // it, both before the window, and the plugin before the window whose address it was given.
    QTemporaryDir dir;
    QQuickWindow window;
    WindowFileDropPlugin plugin {&window};
    // The zones look for their highlight in the process's hub.
    FileDropHub &hub = FileDropHub::instance();
    FileDropZone outer;
    FileDropZone inner;
    // One entry for each delivery, holding the names from that drop, so the list's size counts the
    // calls of the handler.
    QList<QStringList> outerDrops;
    QList<QStringList> innerDrops;

    void SetUp() override
    {
        window.resize(400, 300);
        // In window coordinates the outer zone covers 0 to 200 on both axes. The inner one is
        // placed relative to it and covers 50 to 100. So (60, 60) lies in both, (10, 10) only in
        // the outer zone and (300, 250) in neither.
        outer.setParentItem(window.contentItem());
        outer.setSize({200, 200});
        inner.setParentItem(&outer);
        inner.setPosition({50, 50});
        inner.setSize({50, 50});
        outer.target()->onFiles = [this](QList<DroppedFile> files) { outerDrops.append(namesOf(files)); };
        inner.target()->onFiles = [this](QList<DroppedFile> files) { innerDrops.append(namesOf(files)); };
        hub.setPlugin(&plugin);
        // The hit test captures this fixture and reads its window, so it must not stay in the hub
        // after the test.
        hub.setHitTest([this](QPointF position) { return fileDropTargetAt(&window, position); });
        hub.start();
    }
    void TearDown() override
    {
        // The hub outlives the fixture. It is stopped while its plugin is still set, then the
        // plugin and the hit test are taken away so that nothing in it refers to the destroyed
        // window.
        hub.stop();
        hub.setPlugin(nullptr);
        hub.setHitTest({});
    }

    // Joins name and size, so a.txt with the five bytes "12345" becomes "a.txt:5".
    static QStringList namesOf(const QList<DroppedFile> &files)
    {
        QStringList names;
        for (const DroppedFile &file : files)
            names.append(file.name + u":"_s + QString::number(file.size));
        return names;
    }

    // The caller owns the result; drag and drop hold it in a unique_ptr.
    QMimeData *filesData(const QStringList &paths)
    {
        auto *mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        mime->setUrls(urls);
        return mime;
    }

    void drag(QPointF at, const QStringList &paths)
    {
        // The event keeps only a pointer to the data. Delivery by sendEvent is synchronous, so the
        // data may go when this method returns.
        std::unique_ptr<QMimeData> mime(filesData(paths));
        // The enter event takes whole pixels, hence toPoint; the drop event accepts the fractional
        // position as it is.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
    }
    void drop(QPointF at, const QStringList &paths)
    {
        std::unique_ptr<QMimeData> mime(filesData(paths));
        QDropEvent event(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
};

TEST_F(FileDrops, TheInnermostZoneUnderTheDropGetsTheFilesAndFoldersAreSkipped)
{
    // Two files of five and three bytes, and the folder that contains them.
    const QStringList paths {writeFile(dir, u"a.txt"_s, "12345"), writeFile(dir, u"b.png"_s, "png"), dir.path()};
    drag({60, 60}, paths);
    EXPECT_TRUE(hub.dragging());
    // The point lies in both zones, so this shows that the inner one wins and the outer one is not
    // highlighted as well.
    EXPECT_EQ(hub.hoveredTarget(), inner.target());
    EXPECT_TRUE(inner.hovered());
    EXPECT_FALSE(outer.hovered());

    // The drop must also end the drag: the hub's dragging state and its hovered target are reset.
    drop({60, 60}, paths);
    EXPECT_EQ(innerDrops, (QList<QStringList> {{u"a.txt:5"_s, u"b.png:3"_s}}));
    EXPECT_TRUE(outerDrops.isEmpty());
    EXPECT_FALSE(hub.dragging());
    EXPECT_EQ(hub.hoveredTarget(), nullptr);

    // No drag comes first here; the position of the drop alone selects the outer zone.
    drop({10, 10}, {paths.at(0)});
    EXPECT_EQ(outerDrops, (QList<QStringList> {{u"a.txt:5"_s}}));
    drag({300, 250}, paths);
    drop({300, 250}, paths); // beside every zone
    drop({10, 10}, {dir.path()}); // folders only
    // Both counts stay at one from the earlier drops. A drop with only a folder does not call the
    // handler, not even with an empty list.
    EXPECT_EQ(outerDrops.size(), 1);
    EXPECT_EQ(innerDrops.size(), 1);
}

TEST_F(FileDrops, ADroppedFileIsReadOnlyWhenTaken)
{
    const QString path = writeFile(dir, u"notes.md"_s, "# hi");
    QList<DroppedFile> received;
    // Replaces the fixture's handler, which keeps only names, to hold on to the file objects and
    // read them later.
    inner.target()->onFiles = [&received](QList<DroppedFile> files) { received = files; };
    drop({60, 60}, {path});
    ASSERT_EQ(received.size(), 1);
    // Deleting the file after delivery shows that its bytes were not read during the drop. The
    // same object then reads the rewritten file, so a failed read is not final and the contents
    // are those at the time of reading.
    QFile::remove(path);
    EXPECT_ANY_THROW(runTask(received.at(0).read()));
    writeFile(dir, u"notes.md"_s, "# back");
    EXPECT_EQ(runTask(received.at(0).read()), (PickedAttachment {u"notes.md"_s, u"text/markdown"_s, "# back"}));
}

TEST_F(FileDrops, StoppingEndsTheSubscriptionAndStartingAgainRenewsIt)
{
    const QString path = writeFile(dir, u"a.txt"_s, "x");
    // SetUp has already started the hub, so this ends a running subscription.
    hub.stop();
    drop({60, 60}, {path});
    EXPECT_TRUE(innerDrops.isEmpty());
    hub.start();
    hub.start(); // a second start while started adds no second listener
    drop({60, 60}, {path});
    // Two listeners would have delivered the one drop twice.
    EXPECT_EQ(innerDrops.size(), 1);
}

TEST(IanaZone, PlausibleNames)
{
    // The last name has 64 characters, the longest accepted length; the list below ends with 65.
    for (const QString &name : {u"UTC"_s, u"Etc/GMT+5"_s, u"America/Argentina/Buenos_Aires"_s, u"Europe/Berlin"_s,
             QString(64, u'A')})
        EXPECT_TRUE(isPlausibleIanaZone(name)) << name.toStdString();
    // Beside the length limit these cover empty parts around a slash, a leading digit, a trailing
    // space and a path that climbs with "..".
    for (const QString &name : {u""_s, u"Europe/"_s, u"/Europe"_s, u"1Zone"_s, u"Europe//Berlin"_s,
             u"Europe/Berlin "_s, u"../etc/passwd"_s, QString(65, u'A')})
        EXPECT_FALSE(isPlausibleIanaZone(name)) << name.toStdString();
}

TEST(IanaZone, LocalZoneIsTheSystemsWhenPlausible)
{
    // The argument replaces the system's lookup. An implausible name, no name and an exception all
    // have to end as none.
    EXPECT_EQ(localIanaTimeZone([] { return std::optional<QString>(u"Europe/Berlin"_s); }), u"Europe/Berlin"_s);
    EXPECT_FALSE(localIanaTimeZone([] { return std::optional<QString>(u"not a zone"_s); }));
    EXPECT_FALSE(localIanaTimeZone([] { return std::optional<QString>(); }));
    EXPECT_FALSE(localIanaTimeZone([]() -> std::optional<QString> { throw std::runtime_error("no zone"); }));
    // The test programs run in Europe/Berlin.
    EXPECT_EQ(localIanaTimeZone(), u"Europe/Berlin"_s);
}

TEST(IanaZone, IcuBufferIsReadWithinItsCapacity)
{
    std::u16string full(128, u'A');
    // A length equal to the capacity of 128 still fits and is read in full. A length of 129 says
    // the name did not fit, so nothing is read.
    EXPECT_EQ(icuZoneNameFromBuffer(full.data(), 128, 128, 0), QString(128, u'A'));
    EXPECT_FALSE(icuZoneNameFromBuffer(full.data(), 128, 129, 0));
    EXPECT_FALSE(icuZoneNameFromBuffer(full.data(), 128, 0, 0));
    EXPECT_FALSE(icuZoneNameFromBuffer(full.data(), 128, 5, 1)); // an ICU error
    // ICU reports errors as positive codes and warnings as negative ones, so only the former
    // discard the name. The given length of 5 cuts the buffer to "AAAAA".
    EXPECT_EQ(icuZoneNameFromBuffer(full.data(), 128, 5, -127), u"AAAAA"_s); // a warning
    // ICU's name for a zone it could not determine; it is well formed but has to be read as none.
    const std::u16string unknown = u"Etc/Unknown";
    EXPECT_FALSE(icuZoneNameFromBuffer(unknown.data(), 128, int(unknown.size()), 0));
}

TEST(RootCertificates, TheSevenRootsAreAddedToTheSystemsOwn)
{
    QStringList names;
    for (const QSslCertificate &root : bundledRootCertificates())
        names.append(root.subjectInfo(QSslCertificate::CommonName).join(u' '));
    // Sorted so that the order of the bundled list does not matter.
    names.sort();
    EXPECT_EQ(names, (QStringList {u"GTS Root R1"_s, u"GTS Root R2"_s, u"GTS Root R3"_s, u"GTS Root R4"_s,
                         u"GlobalSign Root CA"_s, u"ISRG Root X1"_s, u"ISRG Root X2"_s}));

    // The system's folder lists many roots twice (file and hash link); count each once.
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    const QSet<QSslCertificate> systemRoots(system.begin(), system.end());
    // The start only begins the read; plain loopback requests never wait for it.
    startReadingRootCertificates();
    // The order of the two addresses matters: the trusted state belongs to the process, so the
    // plain address can show that it leaves the roots alone only before the https one has added
    // them.
    trustRootCertificatesFor(QUrl(u"http://127.0.0.1:5400/rest/v1/nodes"_s));
    EXPECT_FALSE(rootCertificatesTrusted()) << "a plain address needs no roots";
    // The first TLS request puts them in place before it connects.
    trustRootCertificatesFor(QUrl(u"https://127.0.0.1:5401/rest/v1/nodes"_s));
    EXPECT_TRUE(rootCertificatesTrusted());
    trustBundledRootCertificates();
    trustBundledRootCertificates(); // a second call adds nothing twice
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    // A bundled root that the system has too must still appear exactly once.
    for (const QSslCertificate &root : bundledRootCertificates())
        EXPECT_EQ(trusted.count(root), 1) << root.subjectInfo(QSslCertificate::CommonName).join(u' ').toStdString();
    const QSet<QSslCertificate> trustedSet(trusted.begin(), trusted.end());
    // Equal sizes mean that the merged list has no duplicates at all, including those the system's
    // own list came with.
    EXPECT_EQ(trusted.size(), trustedSet.size());
    EXPECT_TRUE(trustedSet.contains(systemRoots)); // the system's roots stay
}

} // namespace
} // namespace kirt
