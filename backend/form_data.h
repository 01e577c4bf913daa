#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace kirt::backend {

// One part of a multipart/form-data body.
struct FormPart {
    QByteArray name;
    QByteArray fileName;    // empty for a plain field
    bool isFile = false;    // the part's disposition named a filename (even an empty one)
    QByteArray contentType; // lower case, parameters dropped; empty when the part has none
    QByteArray body;
};

// The parts of a multipart/form-data body, given the request's Content-Type header. None when the
// header is no form type, names no usable boundary, or the body is not well formed.
std::optional<QList<FormPart>> parseFormData(const QByteArray &contentType, const QByteArray &body);

} // namespace kirt::backend
