/*
 * Finds the home folder: HOME when it starts with "/", else the account's directory from
 * getpwuid_r, else "/". Either path loses its trailing slashes.
 */
#include "platform/HomeFolder.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace tovr {

namespace {

QString withoutTrailingSlash(QString path) {
    // For example, "/home/u//" becomes "/home/u", while "/" alone stays "/" because the loop needs
    // more than one character.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString homeFolder() {
    const QByteArray fromEnvironment = qgetenv("HOME");
    if (fromEnvironment.startsWith('/'))
        return withoutTrailingSlash(QFile::decodeName(fromEnvironment));
    passwd account{};
    passwd* found = nullptr;
    std::vector<char> buffer(16 * 1024);
    if (::getpwuid_r(::getuid(), &account, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return withoutTrailingSlash(QFile::decodeName(found->pw_dir));
    return QStringLiteral("/");
}

} // namespace tovr
