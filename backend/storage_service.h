#pragma once

#include "http_message.h"

namespace kirt::backend {

class BackendContext;

// The storage interface "/storage/v1/...": upload, signed addresses, list, remove and copy in
// the buckets "avatars" and "node-files", and the public announcement images.
HttpResponse handleStorage(BackendContext &ctx, const HttpRequest &request, const QString &path);

// True for an object path the server accepts as a key (the path rules of every bucket).
bool isValidObjectPath(const QString &path);
// Whether a file name's extension (lower case, without the dot) may become a node file.
bool isAllowedNodeFileExtension(const QString &extension);

} // namespace kirt::backend
