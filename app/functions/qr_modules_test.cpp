#include "functions/qr_modules.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Draws the matrix as a black-on-white picture with the standard quiet zone of four modules.
QImage render(const QrModules &modules, int scale = 4)
{
    const int quiet = 4;
    const int side = int(modules.size());
    QImage image((side + 2 * quiet) * scale, (side + 2 * quiet) * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            if (!modules[r][c])
                continue;
            for (int y = 0; y < scale; ++y) {
                for (int x = 0; x < scale; ++x)
                    image.setPixel((c + quiet) * scale + x, (r + quiet) * scale + y, qRgb(0, 0, 0));
            }
        }
    }
    return image;
}

// Decodes a rendered matrix with zbar, a decoder that shares nothing with our encoder.
QByteArray decode(const QrModules &modules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"code.png"_s);
    if (!render(modules).save(path))
        return "(not saved)";
    QProcess zbar;
    zbar.start(u"zbarimg"_s, {u"--quiet"_s, u"--raw"_s, u"-Sbinary"_s, path});
    if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
        return "(not decoded) " + zbar.readAllStandardError();
    return zbar.readAllStandardOutput();
}

QString textOfBytes(qsizetype bytes)
{
    QString text;
    for (qsizetype i = 0; text.toUtf8().size() < bytes; ++i)
        text += QChar(char16_t(u'a' + i % 26));
    return text;
}

TEST(QrModules, EmptyTextGivesNoSymbol)
{
    EXPECT_TRUE(qrModules(QString()).isEmpty());
}

TEST(QrModules, SmallestVersionIsChosen)
{
    // Level M in byte mode holds 14 bytes in version 1 (21 modules) and 26 in version 2.
    EXPECT_EQ(qrModules(textOfBytes(1)).size(), 21);
    EXPECT_EQ(qrModules(textOfBytes(14)).size(), 21);
    EXPECT_EQ(qrModules(textOfBytes(15)).size(), 25);
    EXPECT_EQ(qrModules(textOfBytes(26)).size(), 25);
    EXPECT_EQ(qrModules(textOfBytes(27)).size(), 29);
    // Version 40 holds 2331 bytes; one more fits no version.
    EXPECT_EQ(qrModules(textOfBytes(2331)).size(), 177);
    EXPECT_TRUE(qrModules(textOfBytes(2332)).isEmpty());
}

TEST(QrModules, MatrixIsSquareWithFinderPatterns)
{
    const QrModules m = qrModules(u"otpauth://totp/Kirt:a@b.de?secret=JBSWY3DPEHPK3PXP&issuer=Kirt"_s);
    const int side = int(m.size());
    ASSERT_GT(side, 21);
    EXPECT_EQ((side - 17) % 4, 0);
    for (const auto &row : m)
        EXPECT_EQ(row.size(), side);
    // Each finder pattern has a dark 7×7 ring around a light ring and a dark 3×3 centre.
    for (const auto &[top, left] : {std::pair {0, 0}, std::pair {0, side - 7}, std::pair {side - 7, 0}}) {
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < 7; ++c) {
                const bool ring = r == 0 || r == 6 || c == 0 || c == 6;
                const bool centre = r >= 2 && r <= 4 && c >= 2 && c <= 4;
                EXPECT_EQ(m[top + r][left + c], ring || centre) << top << "," << left << " " << r << "," << c;
            }
        }
    }
}

class QrDecodes : public ::testing::TestWithParam<QString> { };

TEST_P(QrDecodes, BackToTheSameBytes)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty())
        << "zbarimg is missing: run scripts/setup.sh (package zbar-tools)";
    const QString text = GetParam();
    const QrModules modules = qrModules(text);
    ASSERT_FALSE(modules.isEmpty());
    QByteArray decoded = decode(modules);
    // zbar ends its output with a line break of its own.
    if (decoded.endsWith('\n'))
        decoded.chop(1);
    EXPECT_EQ(decoded, text.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(QrModules, QrDecodes,
    ::testing::Values(u"x"_s, textOfBytes(14), textOfBytes(100), textOfBytes(1000),
        u"otpauth://totp/Kirt:anna%40example.de?secret=JBSWY3DPEHPK3PXP&issuer=Kirt&digits=6"_s,
        u"Grüße, 😀 und mehr"_s));

} // namespace
} // namespace kirt
