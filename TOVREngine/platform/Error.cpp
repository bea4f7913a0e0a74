/*
 * Turns failures into sentences: errno text with an optional context, and a sentence for any
 * caught exception.
 */
#include "platform/Error.h"

#include <cstring>
#include <new>

namespace tovr {

SystemError SystemError::fromErrno(int code, const QString& context) {
    const QString text = QString::fromLocal8Bit(std::strerror(code));
    // An empty context gives the errno text alone; otherwise it reads "context: text".
    return SystemError(code, context.isEmpty() ? text : context + QStringLiteral(": ") + text);
}

QString sentenceFor(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("There wasn't enough memory to finish.");
    return QStringLiteral("Something unexpected went wrong: ") + QString::fromUtf8(error.what());
}

} // namespace tovr
