/*
 * Prints a report as "ok" or "failed", then its lines quoted and comma-separated in braces, for
 * example: ok {"a", "b"}.
 */
#include "services/WriterReport.h"

#include <ostream>

namespace tovr {

void PrintTo(const WriterReport& report, std::ostream* os) {
    *os << (report.ok ? "ok" : "failed") << " {";
    for (qsizetype i = 0; i < report.lines.size(); ++i)
        *os << (i ? ", \"" : "\"") << report.lines[i].toStdString() << '"';
    *os << '}';
}

} // namespace tovr
