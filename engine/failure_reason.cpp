// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/failure_reason.h"

#include "model/exceptions.h"

#include <new>

namespace modalsynth {

// An exception_ptr cannot be inspected directly, so the exception is rethrown and sorted by its
// handlers. The specific types come before std::exception, which would otherwise catch those
// derived from it and return their own message. `failure` must hold an exception, because
// rethrowing a null pointer is undefined.
std::string FailureReason(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EZeroDivide&) {
        return "деление на ноль";
    } catch (const EOverflow&) {
        return "переполнение";
    } catch (const EInvalidOp&) {
        return "недопустимая операция";
    } catch (const std::bad_alloc&) {
        return "не хватает памяти";
    } catch (const std::exception& error) {
        // An exception with an empty message returns nothing here and falls through to the unknown
        // error at the end, so the reason is never blank on this path.
        if (*error.what() != '\0')
            return error.what();
    } catch (...) {
    }
    return "неизвестная ошибка";
}

}  // namespace modalsynth
