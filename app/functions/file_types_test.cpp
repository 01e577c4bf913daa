/*
 * Runs the file rules over tables of inputs and expected results, so another type, size or name is
 * usually one more row. Each parameterised fixture is an empty class that ties a case struct to
 * its TEST_P body, and INSTANTIATE_TEST_SUITE_P feeds it the rows. The image tests work on real
 * bytes instead: small pictures that Qt encodes at run time and two constant files, whose validity
 * is checked first where they are to be recognised.
 */
#include "functions/file_types.h"
#include "models/email_attachment.h"
#include "testing/case_name.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

struct ExtensionCase {
    const char *fileName;
    const char *extension;
};

class FileExtensions : public ::testing::TestWithParam<ExtensionCase> { };

TEST_P(FileExtensions, LowerCaseTextBehindTheLastDot)
{
    EXPECT_EQ(fileExtensionOf(QString::fromUtf8(GetParam().fileName)), QString::fromUtf8(GetParam().extension));
}

// Blanks around the name are trimmed, and only the last dot counts: "archive.tar.gz" gives "gz". A
// single dot at the very start or end yields no extension. The last row needs Unicode
// lower-casing, not just A-Z.
INSTANTIATE_TEST_SUITE_P(FileTypes, FileExtensions,
    ::testing::Values(ExtensionCase {"Report.PDF", "pdf"}, ExtensionCase {"  photo.JPG  ", "jpg"},
        ExtensionCase {"archive.tar.gz", "gz"}, ExtensionCase {"README", ""}, ExtensionCase {".gitignore", ""},
        ExtensionCase {".env", ""}, ExtensionCase {"notes.", ""}, ExtensionCase {"", ""},
        ExtensionCase {"Übung.Ä", "ä"}));

// hasFilePreview has no field of its own, because it must be true exactly when image or pdf is.
struct TypeCase {
    const char *fileName;
    bool allowed;
    const char *mime;
    int icon;
    bool image;
    bool pdf;
};

class AttachmentTypes : public ::testing::TestWithParam<TypeCase> { };

TEST_P(AttachmentTypes, AllowedMimeIconAndPreview)
{
    const auto &c = GetParam();
    const QString name = QString::fromUtf8(c.fileName);
    EXPECT_EQ(isAllowedAttachment(name), c.allowed);
    EXPECT_EQ(attachmentMimeFor(name), QString::fromUtf8(c.mime));
    EXPECT_EQ(attachmentIcon(name), c.icon);
    EXPECT_EQ(isPreviewableImage(name), c.image);
    EXPECT_EQ(isPreviewablePdf(name), c.pdf);
    EXPECT_EQ(hasFilePreview(name), c.image || c.pdf);
}

// Each allowed type has a row, and "a.JPG" shows that case does not matter. The last three rows
// share the fallback MIME type and icon; "png" lands there because a name without a dot has no
// extension.
INSTANTIATE_TEST_SUITE_P(FileTypes, AttachmentTypes,
    ::testing::Values(TypeCase {"a.png", true, "image/png", 57590, true, false},
        TypeCase {"a.JPG", true, "image/jpeg", 57590, true, false},
        TypeCase {"a.jpeg", true, "image/jpeg", 57590, true, false},
        TypeCase {"a.webp", true, "image/webp", 57590, true, false},
        TypeCase {"a.gif", true, "image/gif", 57590, true, false},
        TypeCase {"a.pdf", true, "application/pdf", 58153, false, true},
        TypeCase {"a.doc", true, "application/msword", 57548, false, false},
        TypeCase {"a.docx", true, "application/vnd.openxmlformats-officedocument.wordprocessingml.document", 57548,
            false, false},
        TypeCase {"a.xls", true, "application/vnd.ms-excel", 57725, false, false},
        TypeCase {
            "a.xlsx", true, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", 57725, false, false},
        TypeCase {"a.ppt", true, "application/vnd.ms-powerpoint", 58542, false, false},
        TypeCase {"a.pptx", true, "application/vnd.openxmlformats-officedocument.presentationml.presentation", 58542,
            false, false},
        TypeCase {"a.txt", true, "text/plain", 57733, false, false},
        TypeCase {"a.md", true, "text/markdown", 57733, false, false},
        TypeCase {"a.csv", true, "text/csv", 57725, false, false},
        TypeCase {"a.json", true, "application/json", 57733, false, false},
        TypeCase {"a.zip", true, "application/zip", 58157, false, false},
        TypeCase {"scan.tiff", false, "application/octet-stream", 57645, false, false},
        TypeCase {"setup.exe", false, "application/octet-stream", 57645, false, false},
        TypeCase {"png", false, "application/octet-stream", 57645, false, false}));

// The whole text is compared, so adding, removing or moving a type must be repeated here.
TEST(FileTypes, AcceptAttributeListsTheAllowedTypesInOrder)
{
    EXPECT_EQ(attachmentAcceptAttribute(),
        u".png,.jpg,.jpeg,.webp,.gif,.pdf,.doc,.docx,.xls,.xlsx,.ppt,.pptx,.txt,"
        u".md,.csv,.json,.zip"_s);
}

struct SizeCase {
    qint64 bytes;
    const char *text;
};

class FileSizes : public ::testing::TestWithParam<SizeCase> { };

TEST_P(FileSizes, BytesKilobytesOrMegabytesWithOneDecimal)
{
    EXPECT_EQ(formatFileSize(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

// The unit follows from the exact byte count and rounding comes after: 1048575 is one byte short
// of a megabyte and reads "1024 KB". Halves round up, so 1536 (1.5 KB) gives "2 KB" and 1310720
// (1.25 MB) gives "1.3 MB", while 2559 is just under 2.5 KB and stays at "2 KB".
INSTANTIATE_TEST_SUITE_P(FileTypes, FileSizes,
    ::testing::Values(SizeCase {0, "0 B"}, SizeCase {512, "512 B"}, SizeCase {1023, "1023 B"}, SizeCase {1024, "1 KB"},
        SizeCase {1536, "2 KB"}, SizeCase {2559, "2 KB"}, SizeCase {1048575, "1024 KB"}, SizeCase {1048576, "1.0 MB"},
        SizeCase {1310720, "1.3 MB"}, SizeCase {1363148, "1.3 MB"}, SizeCase {10485760, "10.0 MB"}, SizeCase {-1, ""}));

// The sizes are written out instead of taken from kAttachmentMaxBytes, so changing the constant
// fails here. An empty file without a MIME type is accepted; the ten-byte .exe is refused for its
// extension.
TEST(FileTypes, AttachmentSizeLimitIsExactlyTenMebibytes)
{
    EXPECT_TRUE(canTake(EmailAttachment {u"a"_s, u"plan.pdf"_s, u"application/pdf"_s, 10485760}));
    EXPECT_FALSE(canTake(EmailAttachment {u"a"_s, u"plan.pdf"_s, u"application/pdf"_s, 10485761}));
    EXPECT_TRUE(canTake(EmailAttachment {u"a"_s, u"empty.txt"_s, u""_s, 0}));
    EXPECT_FALSE(canTake(EmailAttachment {u"a"_s, u"tool.exe"_s, u"application/x-msdownload"_s, 10}));
    EXPECT_EQ(formatFileSize(kAttachmentMaxBytes), u"10.0 MB"_s);
}

// The test body does not read name. Names that a gtest name generator returns must be unique and
// hold only ASCII letters, digits and underscores.
struct StorageNameCase {
    const char *name;
    const char *fileName;
    const char *stored;
};

class StorageNames : public ::testing::TestWithParam<StorageNameCase> { };

TEST_P(StorageNames, OnlyPlainLettersDigitsAndDashesSurvive)
{
    EXPECT_EQ(sanitizeStorageFileName(QString::fromUtf8(GetParam().fileName), u"lx2k9a"_s),
        QString::fromUtf8(GetParam().stored));
}

// A run of other characters becomes one dash and vanishes at either end, so "../../etc/passwd"
// turns into "etc-passwd". Non-ASCII letters are dropped, not transliterated. The long base of 45
// letters keeps 40: a to z, then a to n. The extension is filtered too, which makes "pdf" of
// "p\df".
INSTANTIATE_TEST_SUITE_P(FileTypes, StorageNames,
    ::testing::Values(StorageNameCase {"Example", "Quarterly Report (Final).PDF", "quarterly-report-final-lx2k9a.pdf"},
        StorageNameCase {"NonAsciiFirstLetter", "Übersicht.png", "bersicht-lx2k9a.png"},
        StorageNameCase {"NonAsciiInside", "Ärger über Öl – Entwurf.docx", "rger-ber-l-entwurf-lx2k9a.docx"},
        StorageNameCase {"NoLatinLettersAtAll", "日本語.txt", "file-lx2k9a.txt"},
        StorageNameCase {"OnlyPunctuation", "%%%.txt", "file-lx2k9a.txt"},
        StorageNameCase {"OnlyDots", "...", "file-lx2k9a"},
        StorageNameCase {"NoExtension", "  My Notes  ", "my-notes-lx2k9a"},
        StorageNameCase {"DotFile", ".env", "env-lx2k9a"},
        StorageNameCase {"LongBaseCut", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs.md",
            "abcdefghijklmnopqrstuvwxyzabcdefghijklmn-lx2k9a.md"},
        StorageNameCase {"CutMayEndInDash", "abcdefghij abcdefghij abcdefghij abcdefgh ij.md",
            "abcdefghij-abcdefghij-abcdefghij-abcdefg-lx2k9a.md"},
        StorageNameCase {"PathInBase", "../../etc/passwd.txt", "etc-passwd-lx2k9a.txt"},
        StorageNameCase {"PathInExtension", "x./y", "x-lx2k9a.y"},
        StorageNameCase {"BackslashInExtension", "a.p\\df", "a-lx2k9a.pdf"}),
    testing::CaseName());

// Small but real image files: the encoders of Qt where it has one, else the bytes of a valid
// 1×1 file (checked below by Qt's decoder where it has one).
QByteArray encoded(const char *format)
{
    // A new QImage has undefined pixels, hence the fill. The buffer writes straight into bytes,
    // which must outlive it. ASSERT cannot be used here, since it returns without a value.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

const QByteArray kGif1x1 = QByteArray::fromHex("474946383961010001008000000000"
                                               "00ffffff21f90401000000002c00000000"
                                               "010001000002024401003b");
// A lossless 1×1 WEBP: RIFF header, "WEBP", one "VP8L" chunk of 13 bytes and its pad byte.
const QByteArray kWebp1x1 = QByteArray::fromHex("524946461a000000574542505650384c0d0000002f0000001007101111888"
                                                "8fe0700");

TEST(SniffImageMime, RecognisesRealImageFiles)
{
    EXPECT_EQ(sniffImageMime(encoded("PNG")), u"image/png"_s);
    EXPECT_EQ(sniffImageMime(encoded("JPEG")), u"image/jpeg"_s);

    QImage gif;
    ASSERT_TRUE(gif.loadFromData(kGif1x1, "GIF"));
    EXPECT_EQ(gif.size(), QSize(1, 1));
    EXPECT_EQ(sniffImageMime(kGif1x1), u"image/gif"_s);
    // The same file under the older GIF signature: only the first six bytes are replaced.
    EXPECT_EQ(sniffImageMime(QByteArray("GIF87a") + kGif1x1.mid(6)), u"image/gif"_s);

    // Checks the constant itself: the RIFF length at offset 4 leaves out the first eight bytes, so
    // a 34-byte file must say 26. Asserting the size first keeps that read inside the array.
    ASSERT_EQ(kWebp1x1.size(), 34);
    EXPECT_EQ(qFromLittleEndian<quint32>(kWebp1x1.constData() + 4), quint32(kWebp1x1.size() - 8));
    EXPECT_EQ(sniffImageMime(kWebp1x1), u"image/webp"_s);
}

TEST(SniffImageMime, NothingElse)
{
    const QByteArray png = encoded("PNG");
    // Other formats and near misses. The wave row shares the RIFF start with WEBP and differs in
    // the type at offset 8; eleven bytes of WEBP end one short of that type's end, and seven bytes
    // of PNG one short of its signature.
    const std::vector<std::pair<const char *, QByteArray>> others {
        {"bmp", encoded("BMP")},
        {"ico", encoded("ICO")},
        {"wave", QByteArray("RIFF") + QByteArray::fromHex("24000000") + "WAVEfmt "},
        {"webp cut short", kWebp1x1.left(11)},
        {"riff alone", QByteArray("RIFF")},
        {"two jpeg bytes", QByteArray::fromHex("ffd8")},
        {"png cut short", png.left(7)},
        {"pdf", QByteArray("%PDF-1.7\n")},
        {"text", QByteArray("GIF")},
        {"empty", QByteArray()},
    };
    for (const auto &[name, bytes] : others)
        EXPECT_EQ(sniffImageMime(bytes), std::nullopt) << name;
}

// The extension is the MIME subtype as it stands, so JPEG gives ".jpeg", not ".jpg".
TEST(SniffImageMime, AvatarNameFollowsTheType)
{
    EXPECT_EQ(avatarFileNameFor(u"image/jpeg"_s), u"avatar.jpeg"_s);
    EXPECT_EQ(avatarFileNameFor(u"image/webp"_s), u"avatar.webp"_s);
}

} // namespace
} // namespace kirt
