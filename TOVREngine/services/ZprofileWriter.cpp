/*
 * Builds the JAVA_HOME export lines and passes them to FileAppendWriter's preview or write under
 * the "Java configuration" heading, together with a detector for an existing export. Preview and
 * write therefore offer identical lines and use the same test for what is already there.
 */
#include "services/ZprofileWriter.h"

#include "platform/LineSplitter.h"

namespace tovr {

namespace {

// With includePathLine false the block is the JAVA_HOME export alone; with true it also prepends
// $JAVA_HOME/bin to PATH.
QStringList javaHomeLines(bool includePathLine) {
    QStringList lines{QStringLiteral("export JAVA_HOME=$(/usr/libexec/java_home)")};
    if (includePathLine)
        lines << QStringLiteral("export PATH=\"$JAVA_HOME/bin:$PATH\"");
    return lines;
}

} // namespace

FileAppendWriter::DiffPreview ZprofileWriter::previewJavaHome(bool includePathLine) const {
    return writer.preview(javaHomeLines(includePathLine), QStringLiteral("Java configuration"),
                          [](const QString& text) { return javaHomeAlreadyExported(text); });
}

FileAppendWriter::DiffPreview ZprofileWriter::writeJavaHome(bool includePathLine) const {
    return writer.write(javaHomeLines(includePathLine), QStringLiteral("Java configuration"),
                        [](const QString& text) { return javaHomeAlreadyExported(text); });
}

bool ZprofileWriter::javaHomeAlreadyExported(QStringView text) {
    for (const QString& line : splitTextLines(text)) {
        const QString trimmed = line.trimmed();
        // Comment lines such as "# export JAVA_HOME=x" are skipped, indented ones count after
        // trimming, and "export JAVA_HOME" without "=" does not match.
        if (!trimmed.startsWith(u'#') && trimmed.startsWith(u"export JAVA_HOME="))
            return true;
    }
    return false;
}

} // namespace tovr
