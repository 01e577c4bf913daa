/*
 * Exercises the multipart parser from both sides. Two tests pass well-formed bodies and compare
 * names, file flags, types and exact content; a parameterised test passes malformed input and
 * expects no result at all.
 */
#include "form_data.h"

#include <gtest/gtest.h>

namespace kirt::backend {
namespace {

// The boundary itself starts with four dashes, so with the two that every delimiter adds, the
// bodies below show six.
const QByteArray formType = "multipart/form-data; boundary=----b42";

TEST(FormData, ReadsFieldsAndFilesAsTheClientSendsThem)
{
    // The second part carries the hard cases: an empty name, a file name with a semicolon and
    // escaped quotes, and content holding both a shortened boundary and the full delimiter
    // followed by other text.
    const QByteArray body = "------b42\r\n"
                            "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n"
                            "3600\r\n"
                            "------b42\r\n"
                            "Content-Disposition: form-data; name=\"\"; filename=\"a;b \\\"c\\\".txt\"\r\n"
                            "Content-Type: Text/Plain; charset=utf-8\r\n\r\n"
                            "line\r\n------b4 is not the boundary\r\n------b42 nor is this\r\n\r\n"
                            "------b42--\r\n";
    const auto parts = parseFormData(formType, body);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 2);
    EXPECT_EQ(parts->at(0).name, "cacheControl");
    EXPECT_FALSE(parts->at(0).isFile);
    EXPECT_EQ(parts->at(0).body, "3600");
    EXPECT_TRUE(parts->at(1).isFile);
    EXPECT_EQ(parts->at(1).name, "");
    EXPECT_EQ(parts->at(1).fileName, "a;b \"c\".txt");
    EXPECT_EQ(parts->at(1).contentType, "text/plain");
    // The content keeps its last line break, because only the one directly before the delimiter is
    // taken off.
    EXPECT_EQ(parts->at(1).body, "line\r\n------b4 is not the boundary\r\n------b42 nor is this\r\n");
}

TEST(FormData, QuotedBoundaryPreambleAndEmptyParts)
{
    // The blank in the boundary survives because it is quoted. The preamble forces the search for
    // a delimiter after a line break, and the body ends right after the closing dashes.
    const auto parts = parseFormData("Multipart/Form-Data; boundary=\"x y\"",
        "preamble\r\n--x y\r\nContent-Disposition: form-data; name=f; filename=\"\"\r\n\r\n\r\n--x y--");
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 1);
    EXPECT_TRUE(parts->at(0).isFile);
    EXPECT_EQ(parts->at(0).name, "f");
    EXPECT_TRUE(parts->at(0).body.isEmpty());
}

struct BadForm {
    const char *contentType;
    const char *body;
};

// Each BadForm runs as a test of its own, so one accepted input does not hide the others.
class MalformedForm : public ::testing::TestWithParam<BadForm> { };

TEST_P(MalformedForm, IsRefused)
{
    EXPECT_FALSE(parseFormData(GetParam().contentType, GetParam().body).has_value());
}

// The first four cases fail before a part is read: wrong type, no boundary, an empty boundary, and
// no delimiter in the body. The last one has a header line without a colon.
INSTANTIATE_TEST_SUITE_P(FormData, MalformedForm,
    ::testing::Values(BadForm {"application/octet-stream", "------b42--"},
        BadForm {"multipart/form-data", "------b42--"}, BadForm {"multipart/form-data; boundary=", "----\r\n"},
        BadForm {"multipart/form-data; boundary=----b42", "no delimiter at all"},
        // A part that never ends.
        BadForm {"multipart/form-data; boundary=----b42",
            "------b42\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue"},
        // Headers that never end.
        BadForm {"multipart/form-data; boundary=----b42", "------b42\r\nContent-Disposition: form-data"},
        // A part without a form-data disposition.
        BadForm {
            "multipart/form-data; boundary=----b42", "------b42\r\nContent-Type: text/plain\r\n\r\nx\r\n------b42--"},
        BadForm {"multipart/form-data; boundary=----b42",
            "------b42\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n------b42--"},
        BadForm {"multipart/form-data; boundary=----b42", "------b42\r\nbroken header\r\n\r\nx\r\n------b42--"}));

} // namespace
} // namespace kirt::backend
