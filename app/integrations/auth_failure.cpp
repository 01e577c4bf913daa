/*
 * Turns a captured exception into an AuthFailure by rethrowing it and catching it by type. The
 * other two functions pass that result to their overloads for AuthFailure.
 */
#include "integrations/auth_failure.h"

#include "integrations/backend_errors.h"

using namespace Qt::StringLiterals;

namespace kirt {

AuthFailure authFailureOf(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined behaviour, so no error is answered first.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AuthError &e) {
        // The specific types stand before std::exception, whose branch would lose their code and
        // message.
        return {e.code(), e.message(), QString::fromUtf8(e.what())};
    } catch (const BackendError &e) {
        return {e.code(), e.message(), QString::fromUtf8(e.what())};
    } catch (const std::exception &e) {
        return {std::nullopt, std::nullopt, QString::fromUtf8(e.what())};
    } catch (...) {
        return {std::nullopt, std::nullopt, u"Unknown error"_s};
    }
}

QString authErrorMessage(const std::exception_ptr &error, bool isGerman)
{
    return authErrorMessage(authFailureOf(error), isGerman);
}

bool isEmailNotConfirmed(const std::exception_ptr &error)
{
    return isEmailNotConfirmed(authFailureOf(error));
}

} // namespace kirt
