#pragma once

#include <QCoroTask>

namespace kirt::testing {

// Runs a coroutine to completion on a nested event loop and returns its result; an exception
// thrown inside the task is rethrown here, so a test can assert on it.
template<typename T> T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace kirt::testing
