#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>

namespace kirt {

// The text of a failure for a log line: the backend's code and message where there are any.
QString failureText(const std::exception_ptr &error);
// Writes one debug line: the fixed text followed by the failure's text.
void logStoreFailure(const QString &prefix, const std::exception_ptr &error);

// The task's result; a failure is logged with the prefix and rethrown unchanged. Callers build
// the task outside their own coroutines, so no closure is a temporary of a suspended
// expression.
template<typename T> QCoro::Task<T> loggingFailure(QCoro::Task<T> task, QString prefix)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        logStoreFailure(prefix, std::current_exception());
        throw;
    }
}

} // namespace kirt
