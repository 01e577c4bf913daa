#pragma once

#include <QString>

#include <stdexcept>

namespace kirt {

// A file of the desktop could not be read or written; the message names the file and the reason.
class FileAccessError : public std::runtime_error {
public:
    explicit FileAccessError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

} // namespace kirt
