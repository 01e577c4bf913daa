#pragma once

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace kirt::testing {

// A row written as JSON text, so that test tables read like the rows the backend sends.
inline QJsonObject jsonRow(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (!document.isObject())
        throw std::invalid_argument("test row is not a JSON object: " + error.errorString().toStdString());
    return document.object();
}

} // namespace kirt::testing
